// Linked into the Qt test programs that run under ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)
// Qt is not built for ThreadSanitizer: its own locks (posted events, its
// thread pool converting images) are invisible, so the allocations and copies
// its libraries make would be taken for races. The same holds for GLib, whose
// main loop Qt's event dispatcher runs and whose mutexes wait on futexes
// directly. Accesses in our code are still checked, and what our code hands to
// the user-interface thread goes through standard mutexes. The loader's
// thread-local blocks of modules opened at run time (the engine's, loaded with
// the adjustment server) pass from an ended thread to a new one through
// glibc's cache of thread stacks, whose lock the sanitizer cannot see either.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Widgets.so.6\n"
         "called_from_lib:libglib-2.0.so.0\n"
         "race:_dl_deallocate_tls\n";
}
#endif
