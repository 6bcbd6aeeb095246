// The command-line mode exactly as the entry function hands over to it, as a
// small program of its own so that its tests do not depend on the window's
// QML modules.

#include "AppContext.h"
#include "CLIApplication.h"
#include "Startup.h"

int main(int argc, char **argv)
{
    CLIApplication cli(argc, argv);
    const AppContext appContext(getModelDir(), logDirectoryPath(), getSampleImagesDir());
    return cli.run(appContext);
}
