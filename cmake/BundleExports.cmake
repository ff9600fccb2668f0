# Limits a plug-in binary's dynamic symbols to those a linker version script lists. Hidden visibility alone
# leaves the standard library's template instances exported, and a host process may resolve them to another
# plug-in's copies.
function(tolvane_export_only target version_script)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${version_script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
endfunction()
