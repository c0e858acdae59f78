#!/usr/bin/env python3
"""Debian's own spd-say and speech-dispatcher accept and speak the argument
vector that the speech service builds.

The dispatcher runs privately (its own configuration, socket, home and
runtime directory) with a generic output module that records what it was
asked to say and has espeak-ng synthesise it into a WAV file; audio goes to
libao's null driver, so no sound card is needed.

Usage: real_spd_say_test.py SPEAK_ONCE_BINARY
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SPEAK_ONCE = None
SKIP = 77

MODULE_CONF = """\
GenericExecuteSynth "printf '%s|%s|%s' \\'$LANGUAGE\\' \\'$RATE\\' \\'$DATA\\' > {spoken}.part; mv {spoken}.part {spoken}; printf %s \\'$DATA\\' | espeak-ng -v $VOICE --stdin -w {wav}"
GenericDefaultCharset "utf-8"
GenericRateAdd 0
GenericRateMultiply 100
GenericLanguage "en" "en" "utf-8"
GenericLanguage "fa" "fa" "utf-8"
GenericLanguage "de" "de" "utf-8"
AddVoice "en" "MALE1" "en"
AddVoice "fa" "MALE1" "fa"
AddVoice "de" "MALE1" "de"
"""

SPEECHD_CONF = """\
LogLevel 4
AddModule "record-espeak" "sd_generic" "record-espeak.conf"
DefaultModule record-espeak
DefaultLanguage "en"
AudioOutputMethod "libao"
"""


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


class RealSpeechDispatcher(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orvik-speechd-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        d = lambda *parts: os.path.join(self.dir, *parts)
        for sub in ("conf/modules", "log", "home", "run"):
            os.makedirs(d(sub), mode=0o700)
        self.spoken = d("spoken.txt")
        self.wav = d("spoken.wav")
        with open(d("conf", "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        with open(d("conf", "modules", "record-espeak.conf"), "w") as f:
            f.write(MODULE_CONF.format(spoken=self.spoken, wav=self.wav))
        with open(d("home", ".libao"), "w") as f:
            f.write("default_driver=null\n")

        self.env = dict(os.environ)
        self.env.update(
            HOME=d("home"),
            XDG_RUNTIME_DIR=d("run"),
            XDG_CONFIG_HOME=d("home", ".config"),
            SPEECHD_ADDRESS="unix_socket:" + d("run", "speechd.sock"),
        )
        self.env.pop("PULSE_SERVER", None)
        self.daemon_output = open(d("log", "daemon.out"), "w")
        self.addCleanup(self.daemon_output.close)
        self.daemon = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0",
             "--config-dir", d("conf"), "--communication-method", "unix_socket",
             "--socket-path", d("run", "speechd.sock"), "--pid-file", d("run", "speechd.pid"),
             "--log-dir", d("log"), "--log-level", "4"],
            env=self.env, stdout=self.daemon_output, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop_daemon)

        def accepting():
            with socket.socket(socket.AF_UNIX) as s:
                try:
                    s.connect(d("run", "speechd.sock"))
                    return True
                except OSError:
                    return False
        self.assertTrue(wait_for(accepting, 20), self.daemon_log())

    def stop_daemon(self):
        self.daemon.terminate()
        try:
            self.daemon.wait(10)
        except subprocess.TimeoutExpired:
            self.daemon.kill()
            self.daemon.wait()

    def daemon_log(self):
        self.daemon_output.flush()
        with open(os.path.join(self.dir, "log", "daemon.out"), errors="replace") as f:
            return f.read()[-3000:]

    def speak(self, *args):
        if os.path.exists(self.spoken):
            os.remove(self.spoken)
        run = subprocess.run([SPEAK_ONCE, *args], env=self.env, capture_output=True,
                             text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(wait_for(lambda: os.path.exists(self.spoken), 20),
                        "the dispatcher never spoke; its log:\n" + self.daemon_log())
        with open(self.spoken, encoding="utf-8") as f:
            return f.read()

    def test_the_dispatcher_speaks_the_exact_text_language_and_rate(self):
        cases = [
            # (text, lang, rate factor) -> what the output module was given;
            # the module's $RATE is spd-say's -r value / 100, times 100 here.
            (("-C hello world", "fa-IR", "1.5"), "fa|50.00|-C hello world"),
            (("--help me", "de", "0.995"), "de|0.00|--help me"),
            (("  سلام دنیا  ", "en_US", "0.05"), "en|-90.00|  سلام دنیا  "),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.speak(*args), expected)
                self.assertTrue(wait_for(lambda: os.path.getsize(self.wav) > 1000
                                         if os.path.exists(self.wav) else False, 20),
                                "espeak-ng wrote no audio")


def skip(reason):
    # The set-up script's test run installs everything: there a skip is a fault.
    if os.environ.get("ORVIK_NO_SKIP") == "1":
        print(f"cannot run, and ORVIK_NO_SKIP=1 allows no skip: {reason}")
        sys.exit(1)
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def main():
    global SPEAK_ONCE
    SPEAK_ONCE = os.path.abspath(sys.argv.pop(1))
    for program in ("speech-dispatcher", "spd-say", "espeak-ng", "which"):
        if shutil.which(program) is None:
            skip(f"{program} is not installed")
    if not os.path.exists("/usr/lib/speech-dispatcher-modules/sd_generic"):
        skip("the dispatcher's generic output module is not installed")
    unittest.main()


if __name__ == "__main__":
    main()
