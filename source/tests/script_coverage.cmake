# The script coverage check. MODE reset empties FOLDER, where the test processes
# log the script functions they call; MODE check fails naming every function of
# the prelude's list (and particles.addParticles) that no log holds, and every
# gameplay function below that no log of the sample game's runs (the files named
# SAMPLE_PREFIX...) holds.
cmake_minimum_required(VERSION 3.20)

# What the sample game plays itself: objects, joints, queries, drawing, themes,
# particles, trajectories, clipText, levels, saving, zoom, full screen and exit.
# Not drawTexturedRect: the shader back end leaves textured rectangles undrawn,
# so the game draws its panel as a sprite (the prelude's list still needs it).
set(gameplay
  createBox createCircle createPolygon clearVertices addVertex applyImpulse applyForce setPosition setRotation
  setVelocity setAngularVelocity getAngularVelocity getVelocity getAngle removeObject setMaterial setSleeping
  setObjectParameter setCollisionEnabled setPhysicsEnabled isPhysicsEnabled
  createJoint createJoints destroyJoint setJointParameters removeJointsFromObject checkJointLimits
  getIntersectingObjects getRayCastedObjects getWorldPoint getLocalPoint
  setBGColor setTopLeft setLevelLimits drawRect setRenderState drawGameNative drawBackgroundNative
  drawLayer drawForegroundNative setSprite setTexture drawLine2D drawCompoSprite
  setTheme createThemeSprite removeThemeSprite modifyThemeSprite rotateThemeSprites setThemeSprite
  particles.addParticles drawLevelParticlesNative drawMenuParticlesNative updateMenuParticlesNative
  setMenuParticlesScale clearParticlesNative enableInGameParticlesNative setParticleSystemLimits
  startNewTrajectory addToTrajectory addPuffToTrajectory clipText loadLevel saveLuaFile
  setWorldScale setMaxWorldScale enableSmoothZooming setIsMultitouchMouseWheelSimulationEnabled
  setFullScreenMode isInFullScreenMode requestExit)

# The names logged by the files matching the pattern, one list.
function(called_in pattern out)
  file(GLOB logs ${pattern})
  set(called)
  foreach(log ${logs})
    file(STRINGS ${log} lines)
    list(APPEND called ${lines})
  endforeach()
  set(${out} ${called} PARENT_SCOPE)
  list(LENGTH logs count)
  set(${out}_logs ${count} PARENT_SCOPE)
endfunction()

# Adds to failures a line naming every one of names that is not in called.
function(report_missing names called what)
  set(missing)
  foreach(name ${names})
    if(NOT name IN_LIST called)
      list(APPEND missing ${name})
    endif()
  endforeach()
  if(missing)
    list(LENGTH missing count)
    list(JOIN missing " " text)
    set(failures "${failures}${count} script functions were never called by ${what}: ${text}\n" PARENT_SCOPE)
  endif()
endfunction()

if(MODE STREQUAL "reset")
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${FOLDER})
  return()
endif()

file(READ ${PRELUDE} prelude)
string(REGEX MATCH "HOST_FUNCTIONS = {([^}]*)}" list "${prelude}")
string(REGEX MATCHALL "\"[A-Za-z0-9]+\"" names "${CMAKE_MATCH_1}")
list(TRANSFORM names REPLACE "\"" "")
list(APPEND names particles.addParticles)
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
if(NOT count EQUAL 119)
  message(FATAL_ERROR "The prelude lists ${count} functions, not the 118 of the host and particles.addParticles")
endif()

foreach(name ${gameplay})
  if(NOT name IN_LIST names)
    message(FATAL_ERROR "The gameplay list names ${name}, which the prelude does not wrap")
  endif()
endforeach()

set(failures)
called_in("${FOLDER}/*.log" called)
report_missing("${names}" "${called}" "a test or the sample game")
called_in("${FOLDER}/${SAMPLE_PREFIX}*.log" played)
report_missing("${gameplay}" "${played}" "the sample game's runs (${played_logs} process logs)")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH gameplay played_count)
message(STATUS "All ${count} script functions were called (${called_logs} process logs), "
  "the ${played_count} of gameplay by the sample game (${played_logs})")
