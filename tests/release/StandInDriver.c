/* Stands in for a kernel driver in the release tests: a native image of the
   right machine type, which is all a release can check of the real one. */
long DriverEntry(void *driverObject, void *registryPath) {
  (void)driverObject;
  (void)registryPath;
  return 0;
}
