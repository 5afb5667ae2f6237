#pragma once
// The keys several kinds of graphic share in their stored dictionaries: the
// class name every graphic stores, lists of graphics and of paths, and the
// transform of placed images, text and object brush strokes. Writers and
// readers name them only through these constants.

inline constexpr char kGraphicsEntriesKey[] = "k010";  // array: the dictionaries of a list of graphics, bottom first
inline constexpr char kGraphicsCountKey[] = "k011";    // integer: how many graphics the list claims
inline constexpr char kClassNameKey[] = "k012";        // string: the kind's class name, how readers find the kind
inline constexpr char kPathCountKey[] = "k021";        // integer: how many paths the array claims
inline constexpr char kPathsKey[] = "k022";            // array: the archived paths (path graphics, multi-path strokes)
inline constexpr char kXformKey[] = "k028";            // data: the archived transform placing an image, text or motif
