list(APPEND TONAROFRAMEWORK_SOURCES
  further/pkrawtext.cpp
  further/pktextblock.cpp
  further/pktextrepeat.cpp
  further/pkpagetext.cpp
  further/pkfontinfo.cpp
  further/pkcategorydef.cpp
  further/pktextexpressiondef.cpp
  further/pkexpression.cpp
  further/pkarticulationdef.cpp
  further/pkmeasurenumberregion.cpp
  further/pkpercussionlayoutnote.cpp
  further/pkgroup.cpp
  further/pkpart.cpp
  further/pkdocument.cpp
  further/pkundoblock.cpp
)
