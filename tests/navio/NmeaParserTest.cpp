#include <cmath>
#include <cstring>
#include <ctime>

#include "tests/navio/NavTestSupport.h"

using navtest::Feed;
using navtest::Nmea;

namespace {

class NavParser : public navtest::NavTest {
 protected:
  // GGA, then VTG to enable fixes, then GGA once more: the first fix after a reset only primes.
  void PrimeFix(int slot = 0) {
    Feed(slot, Nmea("GPGGA,101500,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,") +
                   Nmea("GPVTG,45.0,T,44.0,M,6.0,N,11.1,K") +
                   Nmea("GPGGA,101501,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,") +
                   Nmea("GPGGA,101502,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  }
};

TEST_F(NavParser, ChecksumMustBeExactlyTwoMatchingHexDigits) {
  const std::string body = "GPHDT,123.4,T";
  std::string good = Nmea(body);
  std::string digits = good.substr(good.find('*') + 1, 2);
  struct Case {
    std::string line;
    bool taken;
  } cases[] = {
      {good, true},
      {"$" + body + "*" + digits.substr(0, 1) + "\r\n", false},
      {"$" + body + "*" + digits + "0\r\n", false},
      {"$" + body + "*" + (digits[0] == '0' ? "1" : "0") + digits.substr(1) + "\r\n", false},
      {"$" + body + "*\r\n", false},
      {"$" + body + "\r\n", true},  // no checksum at all is taken unchecked
  };
  for (const auto& c : cases) {
    navtest::ResetAll();
    Feed(0, c.line);
    EXPECT_EQ(+NavRecord.headingCountdown == 20, c.taken) << c.line;
    if (c.taken) {
      EXPECT_FLOAT_EQ(NavRecord.heading, 123.4f) << c.line;
    }
  }
}

TEST_F(NavParser, GgaWaitsForVtgThenRmcIsIgnored) {
  EXPECT_EQ(Feed(0, Nmea("GPGGA,101500,5230.000,N,00500.000,E,2,07,1.0,0,M,0,M,,")), 0);
  EXPECT_EQ(+NavRecord.fixQuality, 2);
  EXPECT_EQ(+NavRecord.satellites, 7);
  EXPECT_EQ(FixHour, 10);
  EXPECT_EQ(FixMinute, 15);
  EXPECT_DOUBLE_EQ(NavRecord.latitude, 90.0);  // no position yet
  EXPECT_EQ(LastFix.latitude, 0.0);

  Feed(0, Nmea("GPVTG,45.0,T,44.0,M,6.0,N,11.1,K"));
  EXPECT_FLOAT_EQ(NavRecord.cog, 45.0f);
  EXPECT_FLOAT_EQ(NavRecord.sog, 6.0f);
  EXPECT_EQ(Feed(0, Nmea("GPGGA,101501,5230.000,N,00500.000,E,2,07,1.0,0,M,0,M,,")), 0);  // primes
  EXPECT_EQ(Feed(0, Nmea("GPGGA,101502,5230.600,N,00500.600,W,2,07,1.0,0,M,0,M,,")), 1);
  EXPECT_NEAR(NavRecord.latitude, 52.51, 1e-6);
  EXPECT_NEAR(NavRecord.longitude, -5.01, 1e-6);
  EXPECT_EQ(HemisphereEW, 'W');

  // With a VTG seen, RMC no longer moves the ship.
  EXPECT_EQ(Feed(0, Nmea("GPRMC,101503,A,5300.000,N,00600.000,E,5.0,90.0,010124,,")), 0);
  EXPECT_NEAR(NavRecord.latitude, 52.51, 1e-6);
  // A GLL after a GGA is ignored too.
  Feed(0, Nmea("GPGLL,5400.000,N,00700.000,E,101504,A"));
  EXPECT_NEAR(NavRecord.latitude, 52.51, 1e-6);
  EXPECT_EQ(GllSeen.load(), 0);
}

TEST_F(NavParser, RmcAloneGivesFixesAndEmptyCogReadsZero) {
  Feed(0, Nmea("GPRMC,101500,A,5230.000,N,00500.000,E,5.5,,010124,,"));
  EXPECT_EQ(Feed(0, Nmea("GPRMC,101501,A,5231.000,S,00501.000,E,5.5,,010124,,")), 1);
  EXPECT_FLOAT_EQ(NavRecord.cog, 0.0f);
  EXPECT_FLOAT_EQ(NavRecord.sog, 5.5f);
  EXPECT_NEAR(NavRecord.latitude, -(52 + 31.0 / 60), 1e-6);
  EXPECT_EQ(+NavRecord.fixQuality, 1);
  EXPECT_EQ(+NavRecord.satellites, 0);  // no GGA seen
  EXPECT_EQ(FixDay, 1);
  EXPECT_EQ(FixMonth, 1);
  EXPECT_EQ(FixYear, 24);
}

TEST_F(NavParser, VoidRmcWithEmptyPositionNeverShiftsFieldsOrMovesTheShip) {
  Feed(0, Nmea("GPRMC,101500,A,5230.000,N,00500.000,E,5.5,10.0,010124,,"));
  Feed(0, Nmea("GPRMC,101501,A,5230.000,N,00500.000,E,5.5,10.0,010124,,"));
  ASSERT_NEAR(NavRecord.latitude, 52.5, 1e-6);
  EXPECT_EQ(Feed(0, Nmea("GPRMC,123519,V,,,,,,,230394,,")), 0);
  EXPECT_EQ(+NavRecord.fixQuality, 0);
  EXPECT_FLOAT_EQ(NavRecord.sog, 5.5f);  // not 230394
  EXPECT_FLOAT_EQ(NavRecord.cog, 10.0f);
  EXPECT_NEAR(NavRecord.latitude, 52.5, 1e-6);
  EXPECT_EQ(FixHour, 10);  // the parts the output prints are those of the last taken fix
  EXPECT_EQ(FixLatDeg, 52);

}

// A receiver that lost its fix often keeps repeating the last position with a void status.
// That is no fix: the ship must not move, and the result must not feed the GPS watchdog.
TEST_F(NavParser, VoidFixesCarryingAPositionAreNoFixes) {
  struct Case {
    const char* name;
    std::string enable;  // sentences that make the kind a fix source
    std::string good;    // a valid fix of that kind (taken)
    std::string voided;  // the same kind, void, at another position
  } cases[] = {
      {"RMC V", "", Nmea("GPRMC,101501,A,5230.000,N,00500.000,E,5.5,10.0,010124,,"),
       Nmea("GPRMC,101502,V,5231.000,N,00501.000,E,0.0,0.0,010124,,")},
      {"GGA quality 0", Nmea("GPVTG,45.0,T,44.0,M,6.0,N,11.1,K"),
       Nmea("GPGGA,101501,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"),
       Nmea("GPGGA,101502,5231.000,N,00501.000,E,0,08,1.0,0,M,0,M,,")},
      {"GLL V", Nmea("GPVTG,45.0,T,44.0,M,6.0,N,11.1,K"), Nmea("GPGLL,5230.000,N,00500.000,E,101501,A"),
       Nmea("GPGLL,5231.000,N,00501.000,E,101502,V")},
  };
  for (const auto& c : cases) {
    navtest::ResetAll();
    Feed(0, c.good);  // a GGA or GLL before the VTG only enables the VTG
    Feed(0, c.enable);
    Feed(0, c.good);  // primes
    ASSERT_EQ(Feed(0, c.good), 1) << c.name;
    ASSERT_NEAR(NavRecord.latitude, 52.5, 1e-6) << c.name;
    ParseTally t;
    EXPECT_EQ(Feed(0, c.voided, &t), 0) << c.name;
    EXPECT_EQ(+t.fixes, 0) << c.name;
    EXPECT_EQ(+NavRecord.fixQuality, 0) << c.name;
    EXPECT_NEAR(NavRecord.latitude, 52.5, 1e-6) << c.name;
    EXPECT_NEAR(NavRecord.longitude, 5.0, 1e-6) << c.name;
  }
}

TEST_F(NavParser, VoidGgaWithEmptyFieldsOnlyDropsTheQuality) {
  PrimeFix();
  ASSERT_EQ(+NavRecord.fixQuality, 1);
  int32_t latDeg = FixLatDeg;
  EXPECT_EQ(Feed(0, Nmea("GPGGA,,,,,,0,,,,M,,M,,")), 0);
  EXPECT_EQ(+NavRecord.fixQuality, 0);
  EXPECT_NEAR(NavRecord.latitude, 52.5, 1e-6);
  EXPECT_EQ(FixLatDeg, latDeg);
}

TEST_F(NavParser, RejectedAndWaypointSentencesLeaveTheFixPartsAlone) {
  PrimeFix();
  ASSERT_EQ(FixLatDeg, 52);
  const std::string rejected[] = {
      Nmea("GPGGA,101502,9130.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"),  // beyond the pole
      Nmea("GPGGA,101502,5230.000,N,18100.000,E,1,08,1.0,0,M,0,M,,"),  // beyond 180
      Nmea("GPGGA,101502,5260.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"),  // 60 minutes
      Nmea("GPGGA,101502,nan,N,00500.000,E,1,08,1.0,0,M,0,M,,"),
      Nmea("GPGGA,101502,5230.000,N,00500.000,X,1,08,1.0,0,M,0,M,,"),  // E/W letter not E or W
      Nmea("GPGGA,251502,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"),  // hour 25
      Nmea("GPWPL,6000.000,S,01000.000,W,7"),
  };
  for (const auto& s : rejected) {
    Feed(0, s);
    EXPECT_EQ(FixLatDeg, 52) << s;
    EXPECT_EQ(FixLonDeg, 5) << s;
    EXPECT_EQ(HemisphereNS, 'N') << s;
    EXPECT_EQ(HemisphereEW, 'E') << s;
    EXPECT_EQ(FixHour, 10) << s;
    EXPECT_NEAR(NavRecord.latitude, 52.5, 1e-6) << s;
  }
}

TEST_F(NavParser, PositionSourceSettingChoosesTheSentence) {
  const std::string gga = Nmea("GPGGA,101500,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,");
  const std::string gll = Nmea("GPGLL,5330.000,N,00600.000,E,101500,A");
  const std::string rmc = Nmea("GPRMC,101500,A,5430.000,N,00700.000,E,5.0,90.0,010124,,");
  const std::string vtg = Nmea("GPVTG,45.0,T,44.0,M,6.0,N,11.1,K");
  struct Case {
    int source;
    double lat;  // 0: no fix
    int satellites;
  } cases[] = {{0, 52.5, 8}, {1, 52.5, 8}, {2, 53.5, 0}, {3, 54.5, 0}};
  for (const auto& c : cases) {
    navtest::ResetAll();
    PositionSource = c.source;
    // RMC first: with source 3 it moves the ship before any VTG; later VTGs stop it.
    std::string feed = c.source == 3 ? rmc + rmc : gga + gll + vtg + gga + gll + gga + gll + rmc;
    ParseTally t;
    Feed(0, feed, &t);
    EXPECT_NEAR(NavRecord.latitude, c.lat, 1e-6) << c.source;
    EXPECT_EQ(+NavRecord.satellites, c.satellites) << c.source;
    EXPECT_EQ(+NavRecord.fixQuality, 1) << c.source;
    EXPECT_GE(t.fixes, 1) << c.source;
  }
}

TEST_F(NavParser, LatitudeLimitAndPrimingAfterReset) {
  PrimeFix();
  EXPECT_EQ(Feed(0, Nmea("GPGGA,101502,8530.000,N,00500.000,E,1,08,1.0,0,M,0,M,,")), 0);
  EXPECT_NEAR(NavRecord.latitude, 52.5, 1e-6);
  EXPECT_EQ(Feed(0, Nmea("GPGGA,101503,8500.000,N,00500.000,E,1,08,1.0,0,M,0,M,,")), 1);
  EXPECT_NEAR(NavRecord.latitude, 85.0, 1e-6);

  EXPECT_EQ(ResetLastFix(NavPort.load()), 0);
  EXPECT_EQ(LastFix.latitude, 0.0);
  EXPECT_EQ(Feed(0, Nmea("GPGGA,101504,5000.000,N,00500.000,E,1,08,1.0,0,M,0,M,,")), 0);
  EXPECT_EQ(Feed(0, Nmea("GPGGA,101505,5000.000,N,00500.000,E,1,08,1.0,0,M,0,M,,")), 1);
  EXPECT_EQ(PositionUnchanged, 1);
}

TEST_F(NavParser, FixStartsTheNavWriterOnTheGpsSlotAndOtherSlotsAreRefused) {
  PrimeFix(2);
  EXPECT_EQ(GpsPort.load(), 2);
  EXPECT_EQ(NavPort.load(), 2);
  EXPECT_TRUE(WriterExists(0));
  // Another slot's fixes are not taken once the Nav port is known.
  EXPECT_EQ(Feed(3, Nmea("GNGGA,101502,5000.000,N,00500.000,E,1,08,1.0,0,M,0,M,,")), 0);
  EXPECT_NEAR(NavRecord.latitude, 52.5, 1e-6);
  EXPECT_EQ(GpsPort.load(), 3);  // any GNSS talker counts as the GPS
}

TEST_F(NavParser, FixesFromAnyAcceptedTalkerMakeTheirSlotTheGpsSlot) {
  // An integrated navigation system sends IN sentences; its fixes are taken, so its slot
  // must be the one the Nav writer serves.
  Feed(1, Nmea("INGGA,101500,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,") +
              Nmea("INVTG,45.0,T,44.0,M,6.0,N,11.1,K") +
              Nmea("INGGA,101501,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  ASSERT_FALSE(WriterExists(0));
  EXPECT_EQ(Feed(1, Nmea("INGGA,101502,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,")), 1);
  EXPECT_EQ(GpsPort.load(), 1);
  EXPECT_EQ(NavPort.load(), 1);
  EXPECT_TRUE(WriterExists(0));
}

TEST_F(NavParser, EveryResultOfABlockIsCounted) {
  PrimeFix();
  ParseTally t;
  int last = Feed(0, Nmea("GPGGA,101502,5231.000,N,00500.000,E,1,08,1.0,0,M,0,M,,") + Nmea("SDDBT,7.7,f,2.3,M,1.3,F"), &t);
  EXPECT_EQ(last, 0);  // the depth sentence came last
  EXPECT_EQ(+t.fixes, 1);
}

TEST_F(NavParser, StartCharacterAlwaysStartsANewSentenceAndLfEndsOne) {
  Feed(0, "$GPHDT,99");  // cut off
  Feed(0, Nmea("GPHDT,123.0,T"));
  EXPECT_FLOAT_EQ(NavRecord.heading, 123.0f);
  std::string lf = Nmea("GPHDT,124.0,T");
  lf.erase(lf.find('\r'), 1);
  Feed(0, lf);
  EXPECT_FLOAT_EQ(NavRecord.heading, 124.0f);
  // Too long for any sentence: dropped.
  Feed(0, Nmea("GPHDT,125.0,T," + std::string(120, '0')));
  EXPECT_FLOAT_EQ(NavRecord.heading, 124.0f);
  // Slots keep their own lines.
  Feed(1, "$GPHD");
  Feed(2, Nmea("GPHDT,126.0,T"));
  Feed(1, "T,127.0,T\r\n");
  EXPECT_FLOAT_EQ(NavRecord.heading, 127.0f);
}

TEST_F(NavParser, HeadingSentencesAndGyroLock) {
  Feed(0, Nmea("HEHDT,100.0,T"));
  EXPECT_EQ(GyroHeadingLock.load(), 1);
  Feed(0, Nmea("GPHDT,200.0,T"));
  EXPECT_FLOAT_EQ(NavRecord.heading, 100.0f);  // the gyro shuts other sources out
  NavRecord.headingCountdown = 0;
  Feed(0, Nmea("GPHDT,200.0,T"));
  EXPECT_FLOAT_EQ(NavRecord.heading, 200.0f);
  EXPECT_EQ(GyroHeadingLock.load(), 0);
  Feed(0, Nmea("GPHDT,,T"));  // empty: no heading, countdown untouched
  EXPECT_FLOAT_EQ(NavRecord.heading, 200.0f);

  Feed(0, Nmea("VDOSD,210.0,A,200.0,B,12.5,B,,,N"));
  EXPECT_FLOAT_EQ(NavRecord.heading, 210.0f);
  EXPECT_FLOAT_EQ(NavRecord.stw, 12.5f);
  Feed(0, Nmea("VWVHW,,T,,M,7.5,N,13.9,K"));
  EXPECT_FLOAT_EQ(NavRecord.stw, 7.5f);
  Feed(0, Nmea("YXMTW,14.5,C"));
  EXPECT_FLOAT_EQ(NavRecord.waterTemperature, 14.5f);
}

TEST_F(NavParser, VtgCourseRules) {
  Feed(0, Nmea("GPGGA,101500,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  MagneticVariation = 5;  // 5 degrees west
  NavRecord.headingCountdown = 3;
  struct Case {
    const char* vtg;
    float cog;
    int countdown;
  } cases[] = {
      {"GPVTG,45.0,T,50.0,M,6.0,N,11.1,K", 45.0f, 2},
      {"GPVTG,,T,3.0,M,6.0,N,11.1,K", 358.0f, 2},
      {"GPVTG,,T,,M,6.0,N,11.1,K", 0.0f, 2},
      {"GPVTG,400.0,T,,M,6.0,N,11.1,K", 0.0f, 1},
  };
  for (const auto& c : cases) {
    Feed(0, Nmea(c.vtg));
    EXPECT_FLOAT_EQ(NavRecord.cog, c.cog) << c.vtg;
    EXPECT_EQ(+NavRecord.headingCountdown, c.countdown) << c.vtg;
  }
}

TEST_F(NavParser, DepthSentences) {
  static float received;
  HandleDepthHook = [](float d) {
    received = d;
    return d > 100 ? 4 : 0;
  };
  View3DSettings[kView3DTransducerDepth] = 50;
  struct Case {
    const char* s;
    float depth;
  } cases[] = {
      {"SDDBT,7.7,f,2.3,M,1.3,F", 2.8f},
      {"SDDBT,10.0,f,,M,,F", 3.548f},
      {"SDDBT,,f,,M,2.0,F", 4.1576f},
  };
  for (const auto& c : cases) {
    received = -1;
    Feed(0, Nmea(c.s));
    EXPECT_NEAR(received, c.depth, 1e-4) << c.s;
  }
  // With DBT seen, DPT and DBS are not used.
  received = -1;
  Feed(0, Nmea("SDDPT,5.0,0.3"));
  Feed(0, Nmea("SDDBS,7.7,f,2.3,M,1.3,F"));
  EXPECT_EQ(received, -1);
  EXPECT_EQ(DbsSeen.load(), 1);
  DbtSeen = 0;
  Feed(0, Nmea("SDDPT,5.0,0.3"));
  EXPECT_NEAR(received, 5.5f, 1e-5);
  ParseTally t;
  EXPECT_EQ(Feed(0, Nmea("SDDBS,,f,150.0,M,,F"), &t), 4);  // DBS adds no transducer depth
  EXPECT_NEAR(received, 150.0f, 1e-5);
  EXPECT_EQ(+t.seabedBlocks, 1);
}

TEST_F(NavParser, WindIsTurnedIntoTrueWind) {
  NavDataLock lock(NavDataMutex);
  SteeringHeading = 90;
  NavRecord.sog = 0;
  Feed(0, Nmea("WIMWV,90.0,R,10.0,N,A"));
  EXPECT_NEAR(WindSpeed, 5.144f, 1e-4);
  EXPECT_FLOAT_EQ(WindAngle, 180.0f);
  EXPECT_NEAR(NavRecord.windSpeed, 5.144f, 1e-4);
  EXPECT_NEAR(NavRecord.windDirection, 180.0f, 1e-3);
  // A head wind as fast as the ship itself is the ship's own motion: calm.
  SteeringHeading = 0;
  NavRecord.sog = 10;
  Feed(0, Nmea("WIVWR,0.0,R,10.0,N,5.144,M,18.5,K"));
  EXPECT_NEAR(NavRecord.windSpeed, 0.0f, 1e-3);
  Feed(0, Nmea("WIVWR,30.0,L,10.0,N,5.0,M,18.5,K"));
  EXPECT_FLOAT_EQ(WindAngle, 330.0f);
}

// The same wind given once as apparent (R) and once as true (T) wind reads the same: the
// direction it comes from.
TEST_F(NavParser, TrueWindHasOneConventionOnBothPaths) {
  struct Case {
    float heading, sog;
    const char* relative;
    const char* truth;
    float direction, speed;
  } cases[] = {
      // At rest, wind on the starboard beam of a ship heading east: from the south.
      {90, 0, "WIMWV,90.0,R,10.0,N,A", "WIMWV,90.0,T,10.0,N,A", 180, 5.144f},
      // Heading north at 10 kn into 20 kn of apparent head wind: 10 kn of true wind from the north.
      {0, 10, "WIMWV,0.0,R,20.0,N,A", "WIMWV,0.0,T,10.0,N,A", 0, 5.144f},
      // Heading west at 10 kn, 10 kn apparent wind from dead astern: 20 kn true from the east.
      {270, 10, "WIMWV,180.0,R,10.0,N,A", "WIMWV,180.0,T,20.0,N,A", 90, 10.288f},
  };
  for (const Case& c : cases) {
    float direction[2], speed[2];
    int i = 0;
    for (const char* sentence : {c.relative, c.truth}) {
      NavDataLock lock(NavDataMutex);
      SteeringHeading = c.heading;
      NavRecord.sog = c.sog;
      Feed(0, Nmea(sentence));
      direction[i] = NavRecord.windDirection;
      speed[i++] = NavRecord.windSpeed;
    }
    for (int k = 0; k < 2; ++k) {
      float d = std::fmod(direction[k] - c.direction + 720.0f, 360.0f);
      EXPECT_TRUE(d < 1e-2f || d > 360 - 1e-2f) << (k ? c.truth : c.relative) << ": " << direction[k];
      EXPECT_NEAR(speed[k], c.speed, 1e-3) << (k ? c.truth : c.relative);
    }
  }
}

TEST_F(NavParser, RadarSystemDataRules) {
  Feed(1, Nmea("RARSD,0,0,1.5,45.0,0,0,0,0,0,0,6.0,N,H"));
  EXPECT_EQ(RadarPort.load(), 1);
  EXPECT_EQ(RadarPresence.load(), 1);
  EXPECT_EQ(+NavRecord.radarCursorRange, 0);  // the first only announces the radar
  Feed(3, Nmea("RARSD,0,0,2.5,45.0,0,0,0,0,0,0,6.0,N,H"));
  EXPECT_EQ(RadarPort.load(), 1);
  EXPECT_EQ(+NavRecord.radarCursorRange, 0);
  {
    NavDataLock lock(NavDataMutex);
    SteeringHeading = 350;
  }
  RadarMode = 1;
  Feed(1, Nmea("RARSD,0,0,1.5,45.0,0,0,0,0,0,0,6.0,N,H"));
  EXPECT_EQ(+NavRecord.radarCursorRange, 150);
  EXPECT_FLOAT_EQ(NavRecord.radarCursorBearing, 35.0f);  // head-up: heading added
  EXPECT_EQ(RadarRangePending.load(), 1);
  EXPECT_EQ(RdPort.load(), 1);
  EXPECT_TRUE(WriterExists(1));
  Feed(1, Nmea("RARSD,0,0,1.5,45.0,0,0,0,0,0.75,12.0,6.0,N,C"));
  EXPECT_EQ(+NavRecord.radarCursorRange, 75);
  EXPECT_FLOAT_EQ(NavRecord.radarCursorBearing, 12.0f);
  EXPECT_EQ(RadarRotation, 'C');
  EXPECT_FLOAT_EQ(RadarCourseUpHeading, 350.0f);
}

TEST_F(NavParser, WaypointsGoToTheReceiveBufferAndRteReplacesTheRoute) {
  RoutePointCount = 3;
  Feed(0, Nmea("GPWPL,6000.000,N,01000.000,E,500") + Nmea("GPWPL,6000.000,N,01000.000,E,0"));
  for (const auto& w : ReceivedWaypoints) EXPECT_EQ(w.received, 0);
  Feed(0, Nmea("GPWPL,6000.000,N,01000.000,E,3") + Nmea("GPWPL,6030.000,N,01000.000,W,4") +
              Nmea("GPWPL,6100.000,N,01000.000,E,5") + Nmea("GPWPL,6200.000,N,01000.000,E,7"));
  EXPECT_EQ(ReceivedWaypoints[7].received, 1);
  EXPECT_EQ(RoutePointCount, 3);  // the active route is untouched until an RTE comes
  EXPECT_EQ(+RoutePoints[7].latitude, 0);

  Feed(0, Nmea("GPRTE,1,1,c,0,3,4,0,5"));
  EXPECT_EQ(RoutePointCount, 2);
  EXPECT_EQ(+RoutePoints[0].latitude, chart::deg2nrm(60.0));
  EXPECT_EQ(+RoutePoints[1].longitude, chart::deg2nrm(-10.0));
  EXPECT_EQ(+RoutePoints[0].forward, 1);
  EXPECT_GT(+RoutePoints[0].legDistance, 0);
  EXPECT_EQ(ActiveRouteId, 0xffff);
  EXPECT_EQ(RouteActivationPending, 1);

  // Rows that no WPL delivered end the list.
  Feed(0, Nmea("GPRTE,1,1,c,0,5,9,7"));
  EXPECT_EQ(RoutePointCount, 1);
  // While a route is being edited nothing is received.
  RouteEditState = 2;
  Feed(0, Nmea("GPRTE,1,1,c,0,3,4,5"));
  EXPECT_EQ(RoutePointCount, 1);
}

TEST_F(NavParser, RadarTargetSentences) {
  navtest::PlaceOwnShip(5.0, 52.0);
  NavRecord.fixQuality = 0;
  EXPECT_EQ(Feed(2, Nmea("RATTM,11,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,TUG,T,,101500,A")), 0);  // no fix
  NavRecord.fixQuality = 1;
  {
    NavDataLock lock(NavDataMutex);
    SteeringHeading = 300;
  }
  EXPECT_EQ(Feed(2, Nmea("RATTM,11,1.5,90.0,R,10.0,180.0,R,0.5,12.0,N,TUG,T,,101500,A")), 2);
  ASSERT_GE(TargetIndex, 0);
  const TTargetRecord& t = TargetTable[TargetIndex];
  EXPECT_EQ(+t.number, 11);
  EXPECT_STREQ(t.name, "TUG");
  EXPECT_FLOAT_EQ(t.bearing, 30.0f);
  EXPECT_FLOAT_EQ(t.course, 120.0f);
  EXPECT_EQ(+NavRecord.bearingReference, 'T');  // converted, and marked so
  EXPECT_EQ(+NavRecord.courseReference, 'T');
  EXPECT_FLOAT_EQ(t.tcpa, 12.0f);
  RadarSource = 1;  // the chart timer confirms the first source

  // A reference field longer than one letter is refused; a name is cut to 32 characters.
  EXPECT_EQ(Feed(2, Nmea("RATTM,12,1.5,90.0,TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT,10.0,180.0,T,0.5,12.0,N,X,T,,,")), 0);
  EXPECT_EQ(Feed(2, Nmea("RATTM,13,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N," + std::string(40, 'N') + ",T,,,")), 2);
  EXPECT_EQ(std::strlen(TargetTable[TargetIndex].name), 32u);

  // An empty name field (a case the fuzzer found reading past nothing).
  EXPECT_EQ(Feed(2, Nmea("RATTM,15,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,,T,,,")), 2);
  EXPECT_STREQ(TargetTable[TargetIndex].name, "");

  // Speeds and closest-approach times no radar tracks are corrupt fields: dropped.
  const struct { const char* sentence; int result; } ranges[] = {
      {"RATTM,16,1.5,90.0,T,200.0,180.0,T,0.5,-10080,N,,T,,,", 2},
      {"RATTM,16,1.5,90.0,T,1000000000,180.0,T,0.5,12.0,N,,T,,,", 0},
      {"RATTM,16,1.5,90.0,T,-1,180.0,T,0.5,12.0,N,,T,,,", 0},
      {"RATTM,16,1.5,90.0,T,10.0,180.0,T,0.5,1000000000,N,,T,,,", 0},
      {"RATTM,16,1.5,90.0,T,10.0,180.0,T,0.5,-10081,N,,T,,,", 0},
      {"RATGT,x,17,a,b,2.0,45.0,999999,270.0,0.3,4.0", 0},
      {"RATGT,x,17,a,b,2.0,45.0,8.0,270.0,0.3,-1000000000", 0},
  };
  for (const auto& c : ranges) EXPECT_EQ(Feed(2, Nmea(c.sentence)), c.result) << c.sentence;

  // Lost.
  EXPECT_EQ(Feed(2, Nmea("RATTM,11,1.5,90.0,T,10.0,180.0,T,0.5,12.0,N,TUG,L,,,")), 3);
  EXPECT_EQ(+t.age, 999);

  // TGT: references and status always 'T', even after the lost report above.
  EXPECT_EQ(Feed(2, Nmea("RATGT,x,14,a,b,2.0,45.0,8.0,270.0,0.3,4.0")), 2);
  EXPECT_EQ(+TargetTable[TargetIndex].number, 14);
  EXPECT_FLOAT_EQ(TargetTable[TargetIndex].distance, 2.0f);
  EXPECT_FLOAT_EQ(TargetTable[TargetIndex].tcpa, 4.0f);
}

TEST_F(NavParser, FixedColumnLines) {
  navtest::PlaceOwnShip(5.0, 52.0);
  // Target: number 12, U 12.5 (W), V 3.0 (S), X 1.0 (E), Y 2.0 (N), CPA 0.5.
  EXPECT_EQ(Feed(1, "$T12W12.5S03.0E001.0N002.00.50123456\r\n"), 2);
  const TTargetRecord& t = TargetTable[TargetIndex];
  EXPECT_EQ(+t.number, 12);
  EXPECT_NEAR(t.distance, std::sqrt(5.0), 1e-5);
  EXPECT_NEAR(t.bearing, std::atan2(-1.0, -2.0) * 57.29577951308232 + 180, 1e-3);
  EXPECT_NEAR(t.speed, std::sqrt(12.5 * 12.5 + 9.0), 1e-4);
  EXPECT_NEAR(t.course, std::atan2(12.5, 3.0) * 57.29577951308232 + 180, 1e-3);
  EXPECT_FLOAT_EQ(t.cpa, 0.5f);
  // Heading line.
  Feed(1, "$L271.5 GYRO\r\n");
  EXPECT_FLOAT_EQ(NavRecord.heading, 271.5f);
  EXPECT_EQ(+NavRecord.headingCountdown, 20);
  // A checksum, when the line carries one, covers the characters as they came.
  Feed(1, "$L123.0*FF\r\n");
  EXPECT_FLOAT_EQ(NavRecord.heading, 271.5f) << "a wrong checksum is refused";
  {
    const std::string body = "L123.0";
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    char line[32];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body.c_str(), sum);
    Feed(1, line);
    EXPECT_FLOAT_EQ(NavRecord.heading, 123.0f);
  }
  // Not taken while the own ship is not drawn.
  OwnShipDrawn = 0;
  EXPECT_EQ(Feed(1, "$T13W12.5S03.0E001.0N002.00.50123456\r\n"), 0);
}

TEST_F(NavParser, VdmFragmentsAreJoinedPerSequenceInOrder) {
  // A payload no decoder files: the count of completed messages shows in AisPort.
  auto frag = [](int n, int k, const char* seq, char ch, const std::string& p) {
    return Nmea("AIVDM," + std::to_string(n) + "," + std::to_string(k) + "," + seq + "," +
                    (ch ? std::string(1, ch) : std::string()) + "," + p + ",0", '!');
  };
  // The channel does not part fragments: a later one on another channel or with an empty
  // channel field continues the message of its sequence id.
  Feed(0, frag(2, 1, "3", 'A', "8") + frag(2, 2, "3", 'B', "1234"));
  EXPECT_EQ(AisPort.load(), 0);
  EXPECT_STREQ(AisPayload, "81234");
  AisPort = -1;
  Feed(0, frag(2, 1, "2", 'B', "8dd") + frag(2, 2, "2", 0, "ee"));
  EXPECT_EQ(AisPort.load(), 0);
  EXPECT_STREQ(AisPayload, "8ddee");
  // Two messages with one id on two channels: the channel tells them apart.
  AisPort = -1;
  Feed(0, frag(2, 1, "1", 'A', "8aa") + frag(2, 1, "1", 'B', "8bb") + frag(2, 2, "1", 'A', "AA"));
  EXPECT_STREQ(AisPayload, "8aaAA");
  Feed(0, frag(2, 2, "1", 'B', "BB"));
  EXPECT_STREQ(AisPayload, "8bbBB");
  AisPort = -1;
  AisPayload[0] = 0;
  Feed(0, frag(2, 2, "4", 'A', "x") + frag(2, 1, "4", 'A', "y"));
  EXPECT_EQ(AisPort.load(), -1);  // out of order
  Feed(4, frag(2, 1, "5", 'A', "8aa") + frag(2, 1, "6", 'A', "8bb") + frag(2, 2, "5", 'A', "cc"));
  EXPECT_EQ(AisPort.load(), 4);
  EXPECT_STREQ(AisPayload, "8aacc");
  // A message that would not fit the payload buffer is dropped.
  AisPayload[0] = 0;
  Feed(1, frag(3, 1, "1", 'A', std::string(90, '8')) + frag(3, 2, "1", 'A', std::string(90, '8')) +
              frag(3, 3, "1", 'A', std::string(90, '8')));
  EXPECT_EQ(AisPayload[0], 0);
  AisEnabled = 0;
  Feed(2, frag(1, 1, "", 'A', "8zz"));
  EXPECT_EQ(AisPayload[0], 0);
}

using ParserClock = NavParser;

TEST_F(ParserClock, SetOnlyFromAFreshValidDateAtMostHourly) {
  auto& sets = navtest::ClockSets();
  // GGA carries no date: without a recent ZDA nothing is set, although the hour rule asks.
  PrimeFix();
  Feed(0, Nmea("GPGGA,120000,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  EXPECT_EQ(+NavRecord.satellites, 255);  // the hour rule asks for the clock
  EXPECT_TRUE(sets.empty());

  Feed(0, Nmea("GPZDA,120001,07,09,2018,00,00"));
  Feed(0, Nmea("GPGGA,120002,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].year, 2018);
  EXPECT_EQ(sets[0].month, 9);
  EXPECT_EQ(sets[0].day, 7);
  EXPECT_EQ(sets[0].hour, 12);
  EXPECT_EQ(sets[0].minute, 0);
  EXPECT_EQ(sets[0].second, 2);
  EXPECT_EQ(ClockDateSet, 1);

  // Within the hour: no second setting, even when the hour rule asks again.
  navtest::FakeNowMs() += 1000;
  Feed(0, Nmea("GPZDA,130000,07,09,2018,00,00"));
  Feed(0, Nmea("GPGGA,130000,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  EXPECT_EQ(sets.size(), 1u);

  // An hour later, but the ZDA is stale.
  navtest::FakeNowMs() += 3600 * 1000;
  Feed(0, Nmea("GPGGA,140000,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  EXPECT_EQ(sets.size(), 1u);
  Feed(0, Nmea("GPZDA,140001,07,09,2018,00,00"));
  Feed(0, Nmea("GPGGA,140001,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  EXPECT_EQ(sets.size(), 1u);  // minute 0, second 1: the hour rule does not ask, the date was set
  Feed(0, Nmea("GPGGA,140000,5230.000,N,00500.000,E,1,08,1.0,0,M,0,M,,"));
  EXPECT_EQ(sets.size(), 2u);
}

TEST_F(ParserClock, HourRuleAndInvalidDates) {
  auto& sets = navtest::ClockSets();
  struct Case {
    const char* rmc;
    bool set;
  } cases[] = {
      {"GPRMC,120000,A,5230.000,N,00500.000,E,5.5,10.0,010124,,", true},
      {"GPRMC,230000,A,5230.000,N,00500.000,E,5.5,10.0,010124,,", false},
      {"GPRMC,010000,A,5230.000,N,00500.000,E,5.5,10.0,010124,,", false},
      {"GPRMC,120000,A,5230.000,N,00500.000,E,5.5,10.0,300224,,", false},  // 30 February
  };
  for (const auto& c : cases) {
    navtest::ResetAll();
    ClockDateSet = 1;  // the date was set this hour: only the hour rule can ask
    NavRecord.satellites = 0;
    Feed(0, Nmea(c.rmc));
    EXPECT_EQ(!sets.empty(), c.set) << c.rmc;
  }
}

TEST_F(NavParser, ApplyVariationWraps) {
  MagneticVariation = 5;
  EXPECT_FLOAT_EQ(ApplyVariation(358.0f, false), 3.0f);
  EXPECT_FLOAT_EQ(ApplyVariation(358.0f, true), 358.0f);
  MagneticVariation = -10;
  EXPECT_FLOAT_EQ(ApplyVariation(5.0f, false), 355.0f);
}

}  // namespace
