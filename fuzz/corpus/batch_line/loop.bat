:start
@echo off
set X=%1%2
goto start
