// Whatever a server sends: the client must read its replies without stepping outside its
// buffers. The first byte picks the authentication mode; the rest is the server's byte stream,
// sent at once and followed by the end of the connection. The encoders get the same bytes.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>

#include "CMyBase64.h"
#include "CMyMail.h"
#include "Messages.h"

namespace {

class QuietMessages : public IMessageService {
  public:
    MsgResult Show(const MessageBoxRequest&) override { return MsgResult::Ok; }
};

int Listener(int* port) {
    static int fd = -1;
    static int boundPort = 0;
    if (fd < 0) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 4);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        boundPort = ntohs(a.sin_port);
    }
    *port = boundPort;
    return fd;
}

void Serve(int listener, std::string stream) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return;
    const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    send(c, stream.data(), stream.size(), MSG_NOSIGNAL);
    shutdown(c, SHUT_WR);
    // Drain what the client says until it hangs up, so it never meets a reset.
    char buf[4096];
    for (int i = 0; i < 1000; ++i) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 2000) <= 0 || recv(c, buf, sizeof buf, 0) <= 0) break;
    }
    close(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietMessages quiet;
    SetMessageService(&quiet);
    if (size == 0) return 0;
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    CMyBase64 b;
    (void)b.Base64Decode(stream);
    (void)b.ToIso2022Jp(stream);
    (void)b.EncodeHeader(stream, data[0] & 1);
    (void)CMyMail::WidenKana(stream, 1000);

    int port = 0;
    const int listener = Listener(&port);
    std::thread server(Serve, listener, stream);
    {
        CMyMail mail;
        mail.SetHost("127.0.0.1");
        mail.SetPort(port);
        mail.SetTimeout(2);
        mail.SetTlsMode((data[0] >> 2) & 3);
        mail.SetAuthUser("user");
        mail.SetAuthPassword("secret");
        mail.SetFrom("taro@example.jp", "taro");
        mail.SetTo("hanako@example.jp", "hanako");
        mail.SetBodyLine(0, stream.substr(0, 300));
        const int mode = data[0] % 3;
        if ((mode == 0 ? mail.Connect() : mail.ConnectAuth(mode)) == 0) mail.Send();
        mail.Disconnect();
    }
    server.join();
    SetMessageService(nullptr);
    return 0;
}
