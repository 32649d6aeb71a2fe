/*
 * Builds the attachment unit; the package's exit clean-up calls the library's DeleteCP210xLibrary
 * through a captured reference.
 */
#include "driver/N5_USB.h"

namespace n5 {

N5_USB::N5_USB(HMODULE resourceModule, SiCP210x& library, VavedeIdentification::FolderSource tempFolder)
    : identification_(library, std::move(tempFolder)),
      package_(resourceModule, [&library] { library.DeleteCP210xLibrary(); }),
      installer_(package_) {}

}  // namespace n5
