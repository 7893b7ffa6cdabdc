#!/usr/bin/env bash
# Outside JSON is read only through engine/data's guarded reader (json_text.h), which caps the
# nesting and turns every problem into one message with its place. This check, part of
# `make check-format`, lists every direct use of the JSON library's parser anywhere else:
#   Json::parse, json::parse, ordered_json::parse, nlohmann::json::parse and the like,
#   sax_parse, accept, from_cbor / from_msgpack / from_ubjson / from_bjdata / from_bson,
#   the "..."_json literal, and `stream >> value` into a variable declared as JSON.
#   tools/check-json-readers.sh            every tracked C++ file
#   tools/check-json-readers.sh FILE...    these files (paths from the source root)
# Test programs (tests/, but not tests/fuzz/) may parse what the program under test wrote
# (reports, logs, saved files) to check it; fuzz targets may not. Exits 1 with one line per
# finding.
set -u
cd "$(dirname "$0")/.." || exit 2
reader=engine/data/include/engine/data/json_text.h

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi

# Only files that name JSON at all can use its parser.
mapfile -t files < <(grep -lE 'json|Json' -- "${files[@]}" 2>/dev/null)

json_types='\b((nlohmann::)?(ordered_)?json|[A-Za-z_]*Json)\b'
calls="${json_types}[[:space:]]*::[[:space:]]*(parse|sax_parse|accept|from_(cbor|msgpack|ubjson|bjdata|bson))\b"
literal='"_json\b'

findings=0
for file in "${files[@]}"; do
  [ "$file" = "$reader" ] && continue
  case $file in tests/fuzz/*) ;; tests/*) continue ;; esac
  [ -f "$file" ] || continue
  # Variables declared with a JSON type, for `>>` into one of them.
  names=$(grep -oE "${json_types}(&)?[[:space:]]+[A-Za-z_][A-Za-z0-9_]*" "$file" |
    awk '{print $NF}' | grep -vE '^(const|operator|auto)$' | sort -u | paste -sd'|' -)
  pattern="${calls}|${literal}"
  [ -n "$names" ] && pattern="${pattern}|>>[[:space:]]*(${names})\b"
  while IFS= read -r hit; do
    line=${hit%%:*}
    code=${hit#*:}
    code=$(printf '%s' "$code" | sed -E 's/^[[:space:]]+//')
    echo "$file:$line: the JSON library's parser called directly: $code"
    findings=$((findings + 1))
  done < <(grep -nE "$pattern" "$file")
done

if [ $findings -gt 0 ]; then
  echo "check-json-readers: $findings direct use(s) of the JSON parser; read outside JSON with" \
    "engine::parseJsonText ($reader)" >&2
  exit 1
fi
exit 0
