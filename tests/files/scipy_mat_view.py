#!/usr/bin/python3
"""Prints what scipy.io.loadmat (h5py for level 7.3) reads from MAT-files, for the reader's corpus test.

Usage: scipy_mat_view.py FILE...
One line per numeric two-dimensional real array (struct fields and cell elements included, named by
the paths the program gives them: s.f, s(2).f, c{3}), tab-separated: file, path, rows, columns, then
the values row by row, floats as exact hex, integers in decimal. Function handles, objects and
level-4 sparse matrices are left out. Each file scipy reads is announced by "#file<TAB>file", each
it cannot read by "#skip<TAB>file<TAB>reason".
"""
import sys
import warnings

import numpy as np
import scipy.io
import scipy.sparse


def walk(path, value, out, level4):
    # Function handles and objects are refused by the program whatever they hold inside, and so are
    # level-4 sparse matrices.
    if isinstance(value, (scipy.io.matlab.MatlabFunction, scipy.io.matlab.MatlabObject)):
        return
    if scipy.sparse.issparse(value):
        if level4:
            return
        value = value.toarray()
    if not isinstance(value, np.ndarray):
        return
    if value.dtype.names:  # a structure array
        elements = value.flatten(order="F")
        for k, element in enumerate(elements):
            prefix = path if elements.size == 1 else "%s(%d)" % (path, k + 1)
            for field in value.dtype.names:
                walk(prefix + "." + field, element[field], out, level4)
        return
    if value.dtype == object:  # a cell
        for k, element in enumerate(value.flatten(order="F")):
            walk("%s{%d}" % (path, k + 1), element, out, level4)
        return
    if value.dtype.kind not in "biuf" or value.ndim != 2 or value.size == 0:
        return
    if value.dtype.kind == "f":
        cells = [float(v).hex() for v in value.flat]
    else:
        cells = [str(int(v)) for v in value.flat]
    out.append((path, value.shape[0], value.shape[1], cells))


def level73(name):
    """The top-level numeric datasets of a level 7.3 file, as h5py reads them (transposed to MATLAB's
    order)."""
    import h5py

    numeric = {b"double", b"single", b"int8", b"uint8", b"int16", b"uint16", b"int32", b"uint32",
               b"int64", b"uint64", b"logical"}
    with h5py.File(name, "r") as f:
        return {key: f[key][()].T for key in f
                if isinstance(f[key], h5py.Dataset) and f[key].attrs.get("MATLAB_class") in numeric}


def main():
    warnings.simplefilter("ignore")
    for name in sys.argv[1:]:
        try:
            data = scipy.io.loadmat(name)
        except NotImplementedError:  # level 7.3, which scipy leaves to HDF5
            data = level73(name)
        except Exception as e:  # the corpus holds damaged files on purpose
            print("#skip\t%s\t%s" % (name, type(e).__name__))
            continue
        print("#file\t%s" % name)
        level4 = scipy.io.matlab.matfile_version(name)[0] == 0
        out = []
        for key, value in data.items():
            if not key.startswith("__"):
                walk(key, value, out, level4)
        for path, rows, columns, cells in out:
            print("\t".join([name, path, str(rows), str(columns)] + cells))


if __name__ == "__main__":
    main()
