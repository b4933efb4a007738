// Runs part of a test in a forked child, as a fresh process would run it, and
// returns what the child printed on stderr (through a pipe, which neither a
// file-size limit nor the child's end can cut short). The child ends with
// _exit(0) after the body; anything else fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

template <typename Body>
std::string stderr_of_child(Body body) {
    int pipe_ends[2];
    EXPECT_EQ(0, pipe(pipe_ends));
    std::fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], 2);
        body();
        std::fflush(stderr);
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string printed;
    char chunk[512];
    ssize_t got;
    while ((got = read(pipe_ends[0], chunk, sizeof chunk)) > 0) {
        printed.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not end normally";
    return printed;
}
