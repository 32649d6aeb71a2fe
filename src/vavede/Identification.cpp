#include "vavede/Identification.h"

#include "core/Errors.h"
#include "core/Text.h"
#include "vavede/DevicePath.h"

namespace n5 {
namespace {
// More bridges than any computer has hints at a confused library; reading
// billions of paths once a second would freeze the window.
constexpr cp210x::Dword kMaxBridges = 127;
}  // namespace

VavedeIdentification::VavedeIdentification(SiCP210x& library, FolderSource tempFolder)
    : library_(library), tempFolder_(std::move(tempFolder)) {}

bool VavedeIdentification::IdentifyVavedement() {
  currentPid_ = 0;
  if (!library_.CP210xLibraryLoaded()) {
    const std::wstring folder = tempFolder_();
    // Without a temporary folder there is nowhere safe to load the library
    // from. Said, not just refused: the window would show "Plug in the USB"
    // for ever.
    if (folder.empty()) throw ENoTempFolder();
    if (!library_.LoadCP210xLibrary(folder)) {
      library_.WriteCP210xLibrary(folder);
      if (!library_.LoadCP210xLibrary(folder)) return false;
    }
  }
  const CP210xEntryPoints& ep = library_.EntryPoints();
  if (ep.GetNumDevices == nullptr || ep.GetProductString == nullptr) return false;

  cp210x::Dword count = 0;
  if (ep.GetNumDevices(&count) != cp210x::kSuccess || count == 0 || count > kMaxBridges) return false;
  for (cp210x::Dword index = 0; index < count; ++index) {
    std::string path;
    if (!library_.ReadDevicePath(index, path)) return false;
    const PathProductId id = ProductIdFromDevicePath(path);
    switch (id.outcome) {
      case PathProductId::Outcome::NoMarker:
        return false;
      case PathProductId::Outcome::NotHex:
        throw EConvertError(WideFromUtf8(id.parsedText));
      case PathProductId::Outcome::Found:
        currentPid_ = id.productId;
        break;
    }
  }
  return true;
}

}  // namespace n5
