// A DLL that exists only to carry a resource.
int UiInfoFixture;
