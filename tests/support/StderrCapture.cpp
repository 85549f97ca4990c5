/*
 * Points descriptor 2 at a file and keeps a duplicate of the old one in saved, which is -1 once
 * the capture has ended.
 */
#include "StderrCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

StderrCapture::StderrCapture(std::string file) : path(std::move(file))
{
    std::fflush(nullptr);
    saved = dup(STDERR_FILENO);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

StderrCapture::~StderrCapture() { Restore(); }

std::string StderrCapture::Text()
{
    Restore();
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void StderrCapture::Restore()
{
    // Text() and the destructor both come here; the second call does nothing.
    if (saved < 0)
        return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    saved = -1;
}
