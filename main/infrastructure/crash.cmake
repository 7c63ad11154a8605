# The crash safety net: fatal-signal handlers with the rolling log, the crash report's texts,
# and the crash report process with its dialog and the report mail.
target_sources(qxm_infrastructure PRIVATE
  CrashReport.cpp CrashReport.h
  CrashReportText.cpp CrashReportText.h
  EceptionHandling.cpp EceptionHandling.h
  MailSender.cpp MailSender.h
  RollingLog.cpp RollingLog.h
  SignalSafeWriter.cpp SignalSafeWriter.h
  frmExceptionHandling.cpp frmExceptionHandling.h)
# The crash dialog is a form; the crash report process shows message boxes.
target_link_libraries(qxm_infrastructure PUBLIC qxplatform_ui qxplatform_wingui Qt6::Widgets)
