#!/usr/bin/env bash
# The check behind `make check-format` that keeps outside JSON on the guarded reader: it finds
# each form of calling the JSON library's parser, and passes the reader itself, ordinary code
# and the test programs that read what the program wrote.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
check="$root/tools/check-json-readers.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0

expect() {  # expect found|clean NAME CODE
  printf '%s\n' "$3" >"$dir/$2.cpp"
  local got=clean out
  out=$(bash "$check" "$dir/$2.cpp" 2>&1) || got=found
  if [ "$got" != "$1" ]; then
    echo "$2: expected $1, got $got: $out"
    status=1
  fi
}

expect found qualified 'auto j = nlohmann::json::parse(text);'
expect found alias 'const json doc = json::parse(text, nullptr, false);'
expect found ordered 'auto o = nlohmann::ordered_json::parse(s);'
expect found typed 'DataJson d = DataJson::parse(s);'
expect found sax 'json::sax_parse(text, &handler);'
expect found accept 'if (!Json::accept(text)) return;'
expect found binary 'auto v = json::from_cbor(bytes);'
expect found literal 'auto v = R"({"a": 1})"_json;'
expect found stream $'nlohmann::json doc;\nstd::ifstream in(path);\nin >> doc;'
expect clean guarded $'nlohmann::json doc;\nstd::string why;\nif (!engine::parseJsonText(text, doc, why)) return;'
expect clean other $'int n = 0;\nin >> n;\nstd::vector<std::vector<int>> v;\nauto s = doc.dump();'

# The one-line finding names the file and line.
printf 'int a;\nauto j = nlohmann::json::parse(s);\n' >"$dir/where.cpp"
out=$(bash "$check" "$dir/where.cpp" 2>/dev/null)
case $out in "$dir/where.cpp:2: "*) ;; *) echo "where: finding not named by file and line: $out"; status=1 ;; esac

for allowed in engine/data/include/engine/data/json_text.h tests/app/cli_test.cpp; do
  out=$(bash "$check" "$allowed" 2>&1) || { echo "$allowed: should be allowed: $out"; status=1; }
done
exit $status
