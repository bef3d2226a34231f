/*
 * Runs Chromium through `timeout` in the scratch directory and judges the result by exit status
 * and by the PNG being there.
 */
#include "render.h"

#include <unistd.h>

#include <vector>

namespace test_support {

bool render_in_chromium(const Scratch& s, const std::string& svg, const std::string& png, int width,
                        int height) {
  // The first argument is timeout's limit in seconds; a run stopped by it exits with a nonzero
  // status, so the function returns false instead of hanging the test.
  std::vector<std::string> args = {
      "120",
      "/usr/bin/chromium",
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-dev-shm-usage",
      "--hide-scrollbars",
      "--force-device-scale-factor=1",
      "--user-data-dir=" + s.path("profile-" + png),
      "--screenshot=" + s.path(png),
      "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
  if (geteuid() == 0) args.push_back("--no-sandbox");  // Chromium refuses root otherwise
  args.push_back("file://" + s.path(svg));
  const auto r = s.run("/usr/bin/timeout", args);
  s.write("chromium.log", r.out + r.err);
  return r.status == 0 && s.exists(png);
}

}  // namespace test_support
