#pragma once
// The one way the shell ties C++ state to a GObject's life: the object owns
// the state, which is deleted when the object is disposed (a widget's
// destruction). GObject drops the object's own signal handlers before it
// tells its weak references, so no handler of the object ever sees the state
// gone; handlers the state connected on other objects are its destructor's to
// disconnect.

#include <glib-object.h>

#include <memory>

namespace shell {

template <typename T>
T& own_with(gpointer object, std::unique_ptr<T> state) {
  T* owned = state.release();
  g_object_weak_ref(
      G_OBJECT(object), +[](gpointer data, GObject*) { delete static_cast<T*>(data); }, owned);
  return *owned;
}

}  // namespace shell
