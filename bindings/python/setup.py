"""Builds the extension module vanta._vanta with the project's CMake build
(the library, trackprobe's stages and vanta pairs linked in statically);
the metadata is in pyproject.toml, the version in CMakeLists.txt."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parents[2]  # the top of the source tree


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(vanta VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DVANTA_PYTHON=ON", "-DVANTA_BUILD_TESTS=OFF", "-DVANTA_BUILD_MANPAGES=OFF",
                        "-DVANTA_FORTRAN=OFF", "-DVANTA_MPI=OFF", "-DBUILD_SHARED_LIBS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
                       check=True)
        jobs = os.environ.get("VANTA_JOBS", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "_vanta", "-j", jobs], check=True)
        built = next((build / "bindings" / "python" / "vanta").glob("_vanta*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


# Everything the build makes goes to build-pip/ at the top of the source
# tree, which git ignores.
BUILD = ROOT / "build-pip"
BUILD.mkdir(exist_ok=True)
setup(version=version(), ext_modules=[Extension("vanta._vanta", sources=[])], cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": str(BUILD)}, "egg_info": {"egg_base": str(BUILD)}})
