#!/usr/bin/env bash
# The main job: installs what is needed, builds the system (release) and starts the application server
# on a demo data root with an embedded database made from db/.
#   CORVALT_ROOT=DIR   the data root (default build/demo-root; kept between runs)
#   PELMORA_LISTEN=HOST:PORT   where the server listens (default 127.0.0.1:2110)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/deps.sh

build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALT_BENCH=OFF
cmake --build "$build" -j "${JOBS:-$(nproc)}"
bin="$top/$build/bin"

root=${CORVALT_ROOT:-$top/build/demo-root}
export CORVALT_ROOT="$root"
listen=${PELMORA_LISTEN:-127.0.0.1:2110}

if [ ! -f "$root/c/corvalt/data/clinic.db" ]; then
    echo "run: making the demo data root $root"
    mkdir -p "$root/c/corvalt/data" "$root/c/corvalt/server"
    chmod 0750 "$root"
    cp "$top/$build/db/reference.db" "$root/c/corvalt/data/clinic.db"
    "$bin/corvalt-reg" --root "$root" set 'HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\MAIN\MAIN' SV_PATH string 'C:\CORVALT\SERVER'
    "$bin/corvalt-reg" --root "$root" set 'HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\MAIN' SRV_MINUTES integer 30
    # The embedded database has no logins: the demo user and password only fill the settings.
    datadir="$root/c/corvalt/data/"
    cat > "$root/c/corvalt/server/CorvaltSet.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<ConfigSQL>
  <ServerName><Data_Source>$datadir</Data_Source><Provider>SQLOLEDB.1</Provider></ServerName>
  <User><User_ID>demo</User_ID><Pass>demo</Pass></User>
  <Base><Default>clinic</Default></Base>
  <SSL><UseSSL>False</UseSSL></SSL>
</ConfigSQL>
XML
    constr="Provider=SQLOLEDB.1;Password=demo;Persist Security Info=True;User ID=demo;Initial Catalog=clinic;Data Source=$datadir"
    "$bin/tsql" -b --db "$root/c/corvalt/data/clinic.db" <<SQL
insert into dbo.xumconf_Users (db_userName, ConnectString, mod_name) values (N'dbo', N'$constr', N'default');
insert into dbo.xumconf_Users (db_userName, ConnectString, mod_name) values (N'dbo', N'$constr', N'mod_rasp');
SQL
fi

# A data root made by an earlier build may lack the session table the console reads (the script is guarded).
"$bin/tsql" -b -q --db "$root/c/corvalt/data/clinic.db" "$top/db/schema/0650_console_sessions.sql"

echo "run: starting pelmora on $listen (data root $root); stop it with Ctrl-C"
echo "run: the console's lines are also kept in $root/c/corvalt/server/console.log"
exec "$bin/pelmora" --root "$root" --listen "$listen"
