// The program with a main-loop stall probe, for the benchmarks only: the
// product program carries no such code and reads no setting for it.
//
// A timeout on the main thread every 2 ms notes how late it runs; every
// lateness over 1 ms goes to standard error as
//   stall <CLOCK_MONOTONIC microseconds> <late microseconds>
// so that the benchmark can take the longest stall within a time window.

#include <glib.h>

#include <cstdio>

#include "app/start.h"

namespace {

constexpr guint kIntervalMs = 2;
constexpr gint64 kReportOverUs = 1000;

gint64 g_due_us = 0;  // main thread only

gboolean tick(gpointer) {
  const gint64 now = g_get_monotonic_time();
  const gint64 late = now - g_due_us;
  if (late > kReportOverUs) {
    std::fprintf(stderr, "stall %" G_GINT64_FORMAT " %" G_GINT64_FORMAT "\n", now, late);
  }
  g_due_us = now + kIntervalMs * 1000;
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  g_due_us = g_get_monotonic_time() + kIntervalMs * 1000;
  // The default priority, the one requests and answers are dispatched at.
  g_timeout_add_full(G_PRIORITY_DEFAULT, kIntervalMs, tick, nullptr, nullptr);
  orvik::app::start(argv[0]);
}
