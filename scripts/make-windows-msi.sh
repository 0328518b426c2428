#!/usr/bin/env bash
# The MSI of a Windows build (cmake --preset windows-x64 or windows-x86, then
# built): the same tree as the ZIP, installed per machine into
# Program Files\Zorv, with msitools' wixl. Prints the MSI's path.
#   scripts/make-windows-msi.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
case $(cache CMAKE_TOOLCHAIN_FILE) in
  *x86_64*)
    arch=x64 win64=yes program_files=ProgramFiles64Folder
    # Fixed per architecture, so that each version replaces the last.
    upgrade=6F1D3A52-8C4E-4B7A-9E21-5A0C7D9B3E41 path_guid=2B7E9C14-3D5A-4F68-A1B2-C3D4E5F60718 ;;
  *)
    arch=x86 win64=no program_files=ProgramFilesFolder
    upgrade=A4C2E8F1-6B3D-4E59-8A7C-1D2E3F405162 path_guid=9E8D7C6B-5A49-4382-B1C0-D9E8F7A6B5C4 ;;
esac

work=$build/msi
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/stage" --strip >/dev/null
sed -e "s/@ZORV_VERSION@/$version/g" -e "s/@ZORV_ARCH@/$arch/g" \
  -e "s/@ZORV_UPGRADE_CODE@/$upgrade/g" -e "s/@ZORV_PATH_GUID@/$path_guid/g" \
-e "s/@ZORV_WIN64@/$win64/g" \
  -e "s/@ZORV_PROGRAM_FILES@/$program_files/g" \
  "$root/cmake/windows/zorv.wxs.in" >"$work/zorv.wxs"
# Every installed file, one component each, under INSTALLDIR.
(cd "$work/stage" && find . -type f | sed 's|^\./||' | sort) |
  wixl-heat --prefix "" --directory-ref INSTALLDIR --component-group ZorvFiles \
    --var var.SourceDir $([ $win64 = yes ] && echo --win64) |
  # Files at the top belong to INSTALLDIR itself, not to a folder ".".
  awk '/Name="\."/ { top = 1; next } top && /<\/Directory>/ { top = 0; next } { print }' \
    >"$work/files.wxs"
msi=$build/package/Zorv-$version-windows-$arch.msi
mkdir -p "$build/package"
(cd "$work" && wixl -a "$arch" -D SourceDir=stage -D Win64=$win64 -o "$msi" zorv.wxs files.wxs >&2)
# The PATH entry: appended to the system PATH on install, taken out on
# removal (=-*: set, remove at uninstall, system-wide; [~] the old value).
msibuild "$msi" \
  -q "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL LOCALIZABLE, \`Value\` CHAR(255) LOCALIZABLE, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)" \
  -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('ZorvPath', '=-*PATH', '[~];[INSTALLDIR]bin', 'PathEntry')" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
echo "$msi"
