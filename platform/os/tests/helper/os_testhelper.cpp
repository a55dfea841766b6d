// The second process of the os tests.
//   os_testhelper ROOT mutex NAME          exit 0 when it took the mutex, 1 when another holds it
//   os_testhelper ROOT regwrite PREFIX N   writes N integer values PREFIX0..PREFIX{N-1} under HKLM\SOFTWARE\T
//   os_testhelper ROOT regread NAME        prints the string value NAME of HKLM\SOFTWARE\T

#include "os/Paths.h"
#include "os/TNamedMutex.h"
#include "os/TRegistry.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    os::SetDataRoot(argv[1]);
    const std::string command = argv[2];
    try {
        if (command == "mutex") {
            os::TNamedMutex m(argv[3]);
            return m.AlreadyExists() ? 1 : 0;
        }
        if (command == "regwrite" && argc == 5) {
            const int n = std::stoi(argv[4]);
            for (int i = 0; i < n; ++i) {
                os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
                reg.OpenKey("SOFTWARE\\T", true);
                reg.WriteInteger(std::string(argv[3]) + std::to_string(i), i);
            }
            return 0;
        }
        if (command == "regread") {
            os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
            if (!reg.OpenKeyReadOnly("SOFTWARE\\T")) return 1;
            std::cout << reg.ReadString(argv[3]);
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 3;
    }
    return 2;
}
