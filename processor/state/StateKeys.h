#pragma once

// Names in the saved state tree besides the parameters'. Saved projects hold them, so they never change.
namespace StateKeys
{
// The child that holds the live pattern.
inline constexpr const char* kPattern = "PATTERN";
// A parameter's lock is the property kLockPrefix + its ID.
inline constexpr const char* kLockPrefix = "lock_";
inline constexpr const char* kEditorScale = "editorScale";
// The seed, also the ID under which its lock is kept.
inline constexpr const char* kSeed = "seed";
} // namespace StateKeys
