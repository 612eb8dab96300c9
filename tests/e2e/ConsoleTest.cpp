// The game's log stays where the tests read it, on standard output, whatever
// listens on the machine's console port.

#include "GameHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace {

using namespace e2e;

// A listener on 127.0.0.1:port for as long as it lives; when another program
// holds the port already, that one plays its part.
class ConsoleListener {
public:
    explicit ConsoleListener(uint16_t port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listening = bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(m_fd, 8) == 0;
        m_takenByAnother = !m_listening && errno == EADDRINUSE;
    }
    ~ConsoleListener() { close(m_fd); }
    ConsoleListener(const ConsoleListener&) = delete;
    ConsoleListener& operator=(const ConsoleListener&) = delete;

    bool listening() const { return m_listening || m_takenByAnother; }

private:
    int m_fd = -1;
    bool m_listening = false;
    bool m_takenByAnother = false;
};

class ConsoleEndToEnd : public GameWindowTest {};

TEST_F(ConsoleEndToEnd, AListenerOnTheConsolePortTakesNoneOfTheLog) {
    const uint16_t kConsolePort = 7897;
    ConsoleListener listener(kConsolePort);
    ASSERT_TRUE(listener.listening()) << "nothing listens on the console port";
    // Without a display the game logs its start and its reason and ends at once.
    GameProcess game(m_dataHome);
    game.withoutDisplay();
    ASSERT_TRUE(game.start());
    EXPECT_NE(game.waitExit(20), -1) << "still running; log:\n" << game.log();
    const std::string log = game.log();
    for (const char* line : {"[startup] begin\n", "[engError] Register window class failed: "})
        EXPECT_NE(log.find(line), std::string::npos) << line << " missing from:\n" << log;
}

}  // namespace
