// The Python module: SWIG makes the extension _VeldraAPI and the proxy module VeldraAPI.py from this file.
%module(docstring="Edit and export Veldra drafts from Python. Times are milliseconds; tracks count from 0.") VeldraAPI

%{
#include "VeldraAPI.h"

#include <string>
#include <string_view>
%}

// A C text ends at its first NUL, so a str that holds one would reach the engine as a shorter text: a path cut short
// names another file.
%typemap(in) const char* (int converted = 0, char* buffer = nullptr, size_t size = 0, int alloc = 0) %{
    converted = SWIG_AsCharPtrAndSize($input, &buffer, &size, &alloc);
    if (!SWIG_IsOK(converted))
        SWIG_exception_fail(SWIG_ArgError(converted), "in method '$symname', argument $argnum of type '$1_type'");
    if (buffer && size > 0 && std::char_traits<char>::length(buffer) + 1 != size)
        SWIG_exception_fail(SWIG_ValueError, "in method '$symname', argument $argnum of type '$1_type' holds a NUL character");
    $1 = buffer;
%}
%typemap(freearg) const char* %{
    if (alloc$argnum == SWIG_NEWOBJ)
        delete[] buffer$argnum;
%}

// SWIG would pass None on as a null pointer.
%typemap(check) VeldraAPI* self %{
    if (!$1 && std::string_view("$symname") != "delete_VeldraAPI")
        SWIG_exception_fail(SWIG_TypeError, "in method '$symname', argument $argnum of type '$1_type'");
%}

// A script's clip is a VeldraClip that Python owns. It comes in as the clip it names, or as null when that clip has
// left the timeline, which the methods take as a clip that is gone.
%typemap(in) U7TrackClip* (void* handle = nullptr) %{
    if (!SWIG_IsOK(SWIG_ConvertPtr($input, &handle, $descriptor(VeldraClip*), SWIG_POINTER_NO_NULL)))
        SWIG_exception_fail(SWIG_TypeError, "in method '$symname', argument $argnum of type 'U7TrackClip *'");
    $1 = VeldraAPI::ClipOf(*static_cast<VeldraClip*>(handle));
%}
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) U7TrackClip* %{
    $1 = SWIG_IsOK(SWIG_ConvertPtr($input, nullptr, $descriptor(VeldraClip*), SWIG_POINTER_NO_NULL));
%}
%typemap(out) U7TrackClip* %{
    $result = SWIG_NewPointerObj(VeldraAPI::HandleOf($1), $descriptor(VeldraClip*), SWIG_POINTER_OWN);
%}
%nodefaultctor VeldraClip;
%ignore VeldraClip::id;
%ignore VeldraAPI::HandleOf;
%ignore VeldraAPI::ClipOf;
%feature("docstring") VeldraClip "A clip of the timeline, as AddClip and AddSubtitle return it."
%typemap(in) int& (void* address = nullptr) %{
    if (!SWIG_IsOK(SWIG_ConvertPtr($input, &address, $descriptor(int*), 0)))
        SWIG_exception_fail(SWIG_TypeError, "in method '$symname', argument $argnum of type 'int &'");
    if (!address)
        SWIG_exception_fail(SWIG_TypeError, "invalid null reference in method '$symname', argument $argnum of type 'int &'");
    $1 = static_cast<int*>(address);
%}

// The extension's GetMediaInfo writes its sizes through pointers, which the proxy makes for the script.
%include <cpointer.i>
%pointer_class(int, _Integer);
%feature("shadow") VeldraAPI::GetMediaInfo %{
def GetMediaInfo(self, path):
    """Return the (width, height) of a media file; (0, 0) when it cannot be read."""
    width, height = _Integer(), _Integer()
    $action(self, path, width, height)
    return width.value(), height.value()
%}

%feature("docstring") VeldraAPI "The editing engine. It runs while this object lives; hold one at a time."
%feature("docstring") VeldraAPI::OpenTemplate "Make a new draft of a .tpl file. Return its folder, or None."
%feature("docstring") VeldraAPI::OpenProject "Open the draft in a folder. Return whether it opened."
%feature("docstring") VeldraAPI::CloseProject "Close the draft without saving it."
%feature("docstring") VeldraAPI::ReplaceClip "Put another file, or for a text clip another text, into a track's clip."
%feature("docstring") VeldraAPI::AddClip "AddClip(path, track=-1, position=0): add a file on a new track. Return the clip, or None."
%feature("docstring") VeldraAPI::AddSubtitle "Add a subtitle on a new track; an empty font is the default. Return the clip, or None."
%feature("docstring") VeldraAPI::CutClip "Split a clip at a timeline time. The clip stays the first part."
%feature("docstring") VeldraAPI::DeleteClip "DeleteClip(clip) or DeleteClip(track, position): take a clip off the timeline."
%feature("docstring") VeldraAPI::GetProjectPath "Return the draft's folder, or None."
%feature("docstring") VeldraAPI::SetProjectPath "Set the folder that the draft's relative media paths start from."
%feature("docstring") VeldraAPI::ExportAll "Write the timeline to a video file. Return whether the whole film was written."
%feature("docstring") VeldraAPI::GetMediaDuration "Return the length of the media of a track's clip; 0 when there is none."
%feature("docstring") VeldraAPI::GetFrameData "Write a video's frame as a temporary PNG. Return its path, or None."

%include "VeldraAPI.h"
