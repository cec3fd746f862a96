// Start-up of karun-render as a script sees it: one whole process per call, spawned and waited for.
// The --help run is the floor any process of this size pays (loading, relocation, exit).
// KARUN_RENDER in the environment names another build of the tool, to compare against.
#include "common/TempHome.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace
{
// Runs karun-render with `args`, its output thrown away; false when it could not run or failed.
bool runRender(const std::vector<std::string>& args)
{
    const char* other = std::getenv("KARUN_RENDER");
    std::vector<std::string> words { other != nullptr && *other != '\0' ? other : KARUN_RENDER_PATH };
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runEach(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state)
        if (!runRender(args))
        {
            state.SkipWithError("karun-render failed");
            return;
        }
}

const std::string& scratchWav()
{
    static const std::string path = useTemporaryHome() + "/startup.wav";
    return path;
}

void render_startup_help(benchmark::State& state)
{
    runEach(state, { "--help" });
}
BENCHMARK(render_startup_help)->Unit(benchmark::kMillisecond)->UseRealTime();

void render_startup_info(benchmark::State& state)
{
    runEach(state, { "--info" });
}
BENCHMARK(render_startup_info)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10 ms of factory program 0: nearly all of it is start-up.
void render_startup_factory_tiny(benchmark::State& state)
{
    runEach(state, { "--preset", "0", "--length", "0.01", "--out", scratchWav() });
}
BENCHMARK(render_startup_factory_tiny)->Unit(benchmark::kMillisecond)->UseRealTime();

// The path that builds a processor (user slots' names from the user bank), for comparison.
void render_startup_list_presets(benchmark::State& state)
{
    runEach(state, { "--list-presets" });
}
BENCHMARK(render_startup_list_presets)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
