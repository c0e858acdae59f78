#pragma once
// Owning pointer for a GObject held as a class member (g_autoptr serves locals).

#include <glib-object.h>

#include <memory>

namespace shell {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace shell
