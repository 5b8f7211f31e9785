// A translation unit for the library of the guard's test project.
