// The floor of the start-up benchmark: a program that does only what every
// start of the game must, through the same platform calls. It opens the
// game's default window (1280 x 720 at the desktop corner, 4x multisampled
// when granted) with its GL context, presents one frame cleared to the
// game's clear colour, and says "first picture" on standard output, as the
// game does when started with "TARNWING_FIRST_PICTURE_ONLY".

#include "platform/StandardOutput.h"
#include "platform/Window.h"

#include <GL/gl.h>

#include <cstring>
#include <string>

namespace {

// The events of the one frame are taken and dropped, as the game pumps its own.
class IgnoredWindowEvents : public platform::WindowEventHandler {
public:
    void onCloseRequested() override {}
    void onClientResized(int, int) override {}
};

bool say(const char* line) { return writeStandardOutput(line, std::strlen(line)); }

}  // namespace

int main() {
    std::string error;
    if (!platform::initVideo(error)) {
        say(("no video: " + error + "\n").c_str());
        return 1;
    }
    platform::WindowDesc desc;
    desc.title = "Tarnwing";
    desc.width = 1280;
    desc.height = 720;
    const platform::WindowResult window = platform::openWindow(desc);
    if (!window.ok) {
        say(("no window: " + window.error + "\n").c_str());
        return 1;
    }
    IgnoredWindowEvents events;
    platform::pumpEvents(events);
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    platform::swapBuffers();
    return say("[startup] first picture\n") ? 0 : 1;
}
