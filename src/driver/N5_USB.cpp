#include "driver/N5_USB.h"

namespace n5 {

N5_USB::N5_USB(HMODULE resourceModule, SiCP210x& library, VavedeIdentification::FolderSource tempFolder)
    : Identification(library, std::move(tempFolder)),
      Package(resourceModule, DriverFolder, [&library] { library.DeleteCP210xLibrary(); }),
      Installer(DriverFolder) {}

}  // namespace n5
