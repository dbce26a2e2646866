# Runs the bot on two levels and checks its exit code, table, JSON and plot (with the levels'
# target bands); then a spending player's campaigns on two seed bases to the first boss, with a
# prop taken into the boss and a replay a day; then checks that an unknown level ends it with
# exit code 2.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${BOT} --levels 10001-10002 --runs 1 --jobs 2 --policy random,greedy,lookahead
                        --attack progressive --json ${OUT}/bot.json --plot ${OUT}/bot.png
                        --targets tools/levelgen/levels.json --quiet
                RESULT_VARIABLE rc OUTPUT_VARIABLE table ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the bot failed (${rc}): ${err}")
endif()
foreach(needle "10001    1  random" "10002    2  lookahead")
  string(FIND "${table}" "${needle}" at)
  if(at LESS 0)
    message(FATAL_ERROR "no row \"${needle}\" in the table:\n${table}")
  endif()
endforeach()
file(READ ${OUT}/bot.json json)
string(JSON rows LENGTH "${json}" Levels)
if(NOT rows EQUAL 6)
  message(FATAL_ERROR "the JSON holds ${rows} rows, not 6")
endif()
file(READ ${OUT}/bot.png head LIMIT 8 HEX)
if(NOT head STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the plot is no PNG")
endif()
execute_process(COMMAND ${BOT} --levels 10010 --runs 1 --bases 2 --jobs 2 --policy spender --props 1
                        --prop-kind hammer --progress-policy spender --boss-prop hammer
                        --replays-per-day 1 --json ${OUT}/campaign.json
                RESULT_VARIABLE rc OUTPUT_VARIABLE table ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the campaigns failed (${rc}): ${err}")
endif()
foreach(needle "seed base 2: the progression played" "bosses at their first play")
  string(FIND "${err}" "${needle}" at)
  if(at LESS 0)
    message(FATAL_ERROR "no \"${needle}\" in what the campaigns told:\n${err}")
  endif()
endforeach()
file(READ ${OUT}/campaign.json json)
string(JSON runs GET "${json}" Levels 0 Runs)
if(NOT runs EQUAL 2)
  message(FATAL_ERROR "the boss was played ${runs} times over two seed bases, not 2")
endif()
execute_process(COMMAND ${BOT} --levels 99999 --quiet RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "an unknown level ended with ${rc}, not 2: ${err}")
endif()
