/*
 * Creates a private home folder on the first call, points the environment at it and registers its
 * deletion at exit; later calls return the stored path.
 */
#include "common/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

const std::string& useTemporaryHome()
{
    static const std::string home = []
    {
        char pattern[] = "/tmp/karun-test-home-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string dir = made != nullptr ? made : "/tmp/karun-test-home";
        const std::string config = dir + "/.config";
        mkdir(dir.c_str(), 0700);
        mkdir(config.c_str(), 0700);
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // The handler runs after `home` is destroyed (it is registered first): it keeps its own copy.
        static const std::string* const removeAtExit = new std::string(dir);
        std::atexit(
            []
            {
                // Takes the failure of a deletion, which would otherwise be thrown as an exception
                // inside an exit handler.
                std::error_code ignored;
                std::filesystem::remove_all(*removeAtExit, ignored);
            });
        return dir;
    }();
    return home;
}
