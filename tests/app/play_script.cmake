# The play script of the executable on a fresh data folder, in English (the script expects its texts).
#   cmake -DGAME=<tumbo_rocket> -DSCRIPT=<tools/first-launch.play> -DWORK=<folder> -DMODE=first-launch -P play_script.cmake
# first-launch: the script plays a fresh install to its end (one upgrade bought, Retro equipped,
#   the coins spent exactly, which the script's own expectations check), and a second launch
#   opens the main menu with neither the pilot choice, the comic nor the age prompt.
# failures: a step whose element is missing or cannot be tapped, and a bad line, stop the play
#   with exit status 2 and a message naming the line, the step and the path.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(play script out_var rc_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${WORK}/data" "XDG_CACHE_HOME=${WORK}/cache" "TR_LANGUAGE=en" "${GAME}" --play-script "${script}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 900)
  set(${out_var} "${out}\n${err}" PARENT_SCOPE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "first-launch")
  play("${SCRIPT}" out rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the first launch ended with ${rc}:\n${out}")
  endif()
  foreach(seen "screen Splash \\+ AgePrompt" "screen CharacterSelectScreen" "screen MotionComicScreen" "screen UpgradeScreen"
               "screen CostumeScreen")
    if(NOT out MATCHES "${seen}")
      message(FATAL_ERROR "the first launch never showed '${seen}':\n${out}")
    endif()
  endforeach()
  if(NOT out MATCHES "play script done: coins [0-9]+, upgrade ranks 1/0/0/0, costume Retro, runs completed [0-9]+")
    message(FATAL_ERROR "the first launch did not end with one upgrade and Retro:\n${out}")
  endif()

  file(WRITE "${WORK}/second.play" "expect screen MenuScreen\nexpect costume Retro\n")
  play("${WORK}/second.play" again rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the second launch ended with ${rc}:\n${again}")
  endif()
  foreach(skipped "AgePrompt" "CharacterSelectScreen" "MotionComicScreen")
    if(again MATCHES "${skipped}")
      message(FATAL_ERROR "the second launch showed ${skipped}:\n${again}")
    endif()
  endforeach()
elseif(MODE STREQUAL "failures")
  # name | script | what the message must hold
  set(cases
    "missing|expect screen Splash\ntap AgePrompt/Dialog/NoSuchButton\n|line 2 \\(\"tap AgePrompt/Dialog/NoSuchButton\"\\): the element 'AgePrompt/Dialog/NoSuchButton' cannot be tapped: it is missing"
    "hidden|# Done shows only once an age is chosen\ntap AgePrompt/Dialog/Options/0\n|line 2 \\(\"tap AgePrompt/Dialog/Options/0\"\\): the element 'AgePrompt/Dialog/Options/0' cannot be tapped: it is not shown"
    "no-button|tap AgePrompt/Dialog/Header/Text\n|line 1 \\(\"tap AgePrompt/Dialog/Header/Text\"\\): the element 'AgePrompt/Dialog/Header/Text' cannot be tapped: it takes no presses"
    "bad-line|wait 1\ndrag AgePrompt/Dialog/Content/Slider to 1,1\n|line 2 \\(\"drag AgePrompt/Dialog/Content/Slider to 1,1\"\\): drag is written")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 name)
    list(GET parts 1 body)
    list(GET parts 2 wanted)
    string(REPLACE "\\n" "\n" body "${body}")
    file(REMOVE_RECURSE "${WORK}/data")
    file(WRITE "${WORK}/${name}.play" "${body}")
    play("${WORK}/${name}.play" out rc)
    if(NOT rc EQUAL 2)
      message(FATAL_ERROR "${name}: the play ended with ${rc}, not 2:\n${out}")
    endif()
    if(NOT out MATCHES "${name}.play ${wanted}")
      message(FATAL_ERROR "${name}: the message does not name the step and the path:\n${out}")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "MODE is first-launch or failures")
endif()
