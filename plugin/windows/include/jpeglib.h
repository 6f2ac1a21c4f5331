// Stands in front of libjpeg's own jpeglib.h in the Windows build.
//
// JUCE reads jpeglib.h inside its own namespace, after <windows.h>, and then
// names that namespace's "boolean". libjpeg's Windows configuration declares
// "boolean" only when <rpcndr.h> has not already done so globally, which is
// always the case there, so the namespace would lack it. Declaring it here with
// the type libjpeg itself was built with (unsigned char on Windows) gives the
// namespace its own copy and changes nothing in the library's interface.
#pragma once

typedef unsigned char boolean;

#include_next <jpeglib.h>
