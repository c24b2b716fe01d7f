list(APPEND TONAROFRAMEWORK_SOURCES
  score/pkmusicregion.cpp
  score/pkkeysignature.cpp
  score/pktimesignature.cpp
  score/pkmeasure.cpp
  score/pkstaff.cpp
  score/pkstafflistelement.cpp
  score/pkcell.cpp
  score/pkcelldetail.cpp
  score/pkmeasuremetrics.cpp
)
