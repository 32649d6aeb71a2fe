// A version.dll such as a browser may leave in a Downloads folder next to the
// program: it knows no version data at all, so reading through it fails.
// Declared without windows.h, whose declarations of these names would clash.
__declspec(dllexport) int PlantedVersionMarker = 1;

__declspec(dllexport) unsigned long __stdcall GetFileVersionInfoSizeW(const void* file, unsigned long* handle) {
  (void)file;
  if (handle) *handle = 0;
  return 0;
}

__declspec(dllexport) int __stdcall GetFileVersionInfoW(const void* file, unsigned long handle, unsigned long size,
                                                        void* data) {
  (void)file;
  (void)handle;
  (void)size;
  (void)data;
  return 0;
}

__declspec(dllexport) int __stdcall VerQueryValueW(const void* block, const void* path, void** value,
                                                   unsigned* length) {
  (void)block;
  (void)path;
  (void)value;
  (void)length;
  return 0;
}
