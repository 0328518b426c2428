"""`import zorv` under an interpreter without numpy names what to install:
Debian's python3-numpy for /usr/bin/python3, and for another interpreter
that /usr/bin/python3 has it, or pip for that interpreter."""

import os
import pathlib
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(os.environ.get("ZORV_SOURCE_DIR", pathlib.Path(__file__).parents[2]))

# numpy made unimportable, and the interpreter's name as the package sees it.
SCRIPT = """
import sys
sys.modules["numpy"] = None
sys.executable = sys.argv[1]
try:
    import zorv
except ModuleNotFoundError as error:
    print(error.name)
    print(error)
else:
    print("imported")
"""


@pytest.mark.parametrize("executable, wanted, unwanted", [
    ("/usr/bin/python3", ["install Debian's python3-numpy", "apt-get install python3-numpy"],
     ["pip"]),
    ("/opt/other/bin/python3", ["/usr/bin/python3", "python3-numpy",
                                "/opt/other/bin/python3 -m pip install numpy"], []),
])
def test_message_names_the_package(executable, wanted, unwanted):
    if executable == "/usr/bin/python3" and not os.path.exists(executable):
        pytest.skip("no /usr/bin/python3 here")
    env = dict(os.environ, PYTHONPATH=str(SOURCE / "python"))
    done = subprocess.run([sys.executable, "-c", SCRIPT, executable], env=env,
                          capture_output=True, text=True, check=True)
    name, message = done.stdout.split("\n", 1)
    assert name == "numpy"
    for text in wanted:
        assert text in message
    for text in unwanted:
        assert text not in message
