# Runs one of Ardour's tools to its end under gdb. When the tool stops on a
# fatal signal (a crash, or the SIGTERM run.sh's watchdog sends a run that
# hangs), every thread's backtrace goes to the file named by VELTRANO_TRACE and
# gdb quits with status 86, so that run.sh can tell whose code the threads were
# in. A tool killed outright quits with 87; otherwise gdb quits with the
# tool's own exit status.
set pagination off
set confirm off
set print thread-events off
set print inferior-events off
handle all nostop noprint pass
handle SIGSEGV SIGABRT SIGBUS SIGFPE SIGILL SIGTERM stop print nopass
run
if ! $_isvoid ($_exitcode)
  quit $_exitcode
end
if ! $_isvoid ($_exitsignal)
  quit 87
end
python import os; gdb.execute ("set logging file " + os.environ["VELTRANO_TRACE"])
set logging overwrite on
set logging redirect on
set logging enabled on
info program
thread
thread apply all bt
set logging enabled off
kill
quit 86
