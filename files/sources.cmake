# Data files: text and MAT readers and writers, the add-graphs dialog's model and the export of graphs.
tarvelo_sources(tarvelo_core
    ost2_FileClasses NumberParser NumberEntry Pow5Table NumberFormat SafeSave MappedFile DateForms DelimitedText TextFile
    MatlabFile MatlabFile73 AddGraphsModel SaveGraphsModel
)
# Level 7.3 MAT-files are HDF5 containers: libmatio walks their variables, HDF5 reads the arrays.
pkg_check_modules(MATIO REQUIRED IMPORTED_TARGET matio)
pkg_check_modules(HDF5 REQUIRED IMPORTED_TARGET hdf5)
target_link_libraries(tarvelo_core PRIVATE PkgConfig::MATIO PkgConfig::HDF5)
