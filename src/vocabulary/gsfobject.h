#pragma once

// libgsf first: glib's headers use "signals", which Qt's headers would otherwise define away.
#include <gsf/gsf.h>

#include <memory>

// Owns one reference to a GObject (a libgsf input or container) and drops it at scope end.
struct GObjectUnref
{
    void operator()(void *object) const
    {
        if (object)
            g_object_unref(object);
    }
};

template <typename T> using GsfPtr = std::unique_ptr<T, GObjectUnref>;

// Owns a GError set by a libgsf call.
struct GErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
