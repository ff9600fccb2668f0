/* Preloaded by scripts/asan.sh into the hosts that open the plug-in's editor: no library is unloaded, so that
   LeakSanitizer still sees, at exit, the globals through which the editor's libraries (X11, fontconfig,
   FreeType) hold their caches, and can name whose allocation a leak is. */
int dlclose(void* library)
{
    (void)library;
    return 0;
}
