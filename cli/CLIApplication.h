#pragma once

#include <QCoreApplication>

#include <memory>

class AppContext;

// The command-line mode: enhances the files and folders given after "--cli"
// without a window, on a core application of its own.
class CLIApplication
{
public:
    CLIApplication(int &argc, char **argv);
    ~CLIApplication();

    // 0 on success, -3 for an invalid argument, -1 when no valid image file
    // was given.
    int run(const AppContext &appContext);

private:
    std::unique_ptr<QCoreApplication> m_app;
};
