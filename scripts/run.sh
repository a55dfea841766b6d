#!/usr/bin/env bash
# The main job: installs what is needed, builds the system (release), makes the demo data root on the
# first run, starts the application server and, when a display is present, the client shell.
#   scripts/run.sh             the server and the shell (the shell only with DISPLAY or WAYLAND_DISPLAY)
#   scripts/run.sh --server    the server only
#   scripts/run.sh --root-only only the demo data root (made when missing), nothing started
#   CORVALT_ROOT=DIR           the data root (default build/demo-root; kept between runs)
#   PELMORA_LISTEN=HOST:PORT   where the server listens (default 127.0.0.1:2110; beyond loopback: TLS)
#   PELMORA_TLS=1              TLS with a self-signed pair made for the demo (also on loopback)
#   CORVALT_BIN=DIR            run the programs of DIR as they are: no packages, no build
#   CORVALT_SHELL_USER=NAME    started as root: the shell runs as that account (as for a sudo caller)
#
# The shell never runs as root when it can help it: the documents' browser view (Chromium) cannot start
# its sandbox there, and the product never turns the sandbox off. Started through sudo, the shell runs
# as the invoking user (who then owns the demo data root), or as the account CORVALT_SHELL_USER names;
# started as root without either, the views say that documents cannot be shown.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

server_only=0
root_only=0
case "${1:-}" in
    --server) server_only=1 ;;
    --root-only) root_only=1 ;;
    "") ;;
    *) echo "usage: scripts/run.sh [--server | --root-only]" >&2; exit 2 ;;
esac

if [ -n "${CORVALT_BIN:-}" ]; then
    bin=$(cd "$CORVALT_BIN" && pwd)
else
    bash scripts/deps.sh
    build=${BUILD_DIR:-build/release}
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALT_BENCH=OFF
    cmake --build "$build" -j "${JOBS:-$(nproc)}"
    bin="$top/$build/bin"
fi

root=${CORVALT_ROOT:-$top/build/demo-root}
mkdir -p "$root"
root=$(cd "$root" && pwd)
export CORVALT_ROOT="$root"
listen=${PELMORA_LISTEN:-127.0.0.1:2110}
demo_login=admin
demo_password=demo
reg() { "$bin/corvalt-reg" --root "$root" set "$@"; }

if [ ! -f "$root/c/corvalt/data/clinic.db" ]; then
    echo "run: making the demo data root $root"
    mkdir -p "$root/c/corvalt/data" "$root/c/corvalt/server" "$root/c/base/OLD" "$root/c/base/SMALL"
    chmod 0750 "$root"
    db="$root/c/corvalt/data/clinic.db"
    cp "$bin/../db/reference.db" "$db.part"
    # the demo clinic, dated from today
    "$bin/tsql" -b -q --db "$db.part" "$top"/db/data/demo/*.sql
    reg 'HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\MAIN\MAIN' SV_PATH string 'C:\CORVALT\SERVER'
    reg 'HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\MAIN' SRV_MINUTES integer 30
    reg 'HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\MAIN' IDF integer 1
    # the workstation's stock for the automatic write-off of a bill's materials: the main stock of the clinic
    reg 'HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\MAIN' ARMAUTOSTOCK integer 1
    # the workstation's cash register of the clinic's register list (the cash desk and the receipts use it)
    reg 'HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\MAIN' Kassa integer 1
    reg 'HKEY_LOCAL_MACHINE\SOFTWARE\CORVALT\SHELL' WorkShifts string 1
    # The embedded database has no logins: the settings' user and password only fill the settings.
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
    "$bin/tsql" -b --db "$db.part" <<SQL
insert into dbo.xumconf_Users (db_userName, ConnectString, mod_name) values (N'dbo', N'$constr', N'default');
insert into dbo.xumconf_Users (db_userName, ConnectString, mod_name) values (N'dbo', N'$constr', N'mod_rasp');
-- the key the clinic web service's requests carry: made for this data root
update dbo.cfg_menuparametrs_configsettings set value_parametr = N'$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')'
where idmenu_parametr = 'DCE6FF4B-2846-41AF-95B4-11CD1DF50843';
SQL
    mv "$db.part" "$db"
fi

# A data root made by an earlier build may lack the session table the console reads (the script is guarded).
"$bin/tsql" -b -q --db "$root/c/corvalt/data/clinic.db" "$top/db/schema/0650_console_sessions.sql"
# A data root made before the demo had its clinic web service gets the service's settings (guarded).
"$bin/tsql" -b -q --db "$root/c/corvalt/data/clinic.db" "$top/db/data/demo/1230_demo_clinic_web_service.sql"
# The clinic's web link (the calls of its pages and links, "Сформировать" of the daily summary report among
# them) and its fast-payment connection (the card's summary bills) are the same service with the same key;
# their address is written at every start (guarded).
"$bin/tsql" -b -q --db "$root/c/corvalt/data/clinic.db" <<'SQL'
insert into dbo.sys_service_connections (service_code, UrlApi, ApiKey)
select s.code, NULL, p.value_parametr
from (select 'kiosk_weblink' as code union all select 'kiosk_sbp') s
cross join dbo.cfg_menuparametrs_configsettings p
where p.idmenu_parametr = 'DCE6FF4B-2846-41AF-95B4-11CD1DF50843'
  and not exists (select 1 from dbo.sys_service_connections c where c.service_code = s.code);
SQL
if [ "$root_only" = 1 ]; then
    echo "run: the demo data root is $root"
    exit 0
fi
# TLS for a LAN demo: a self-signed pair for this host, made once, trusted by the shell started here.
tls_args=()
listen_host=${listen%:*}
case "$listen_host" in
    127.*|localhost|::1|"[::1]") ;;
    *) PELMORA_TLS=1 ;;
esac
if [ "${PELMORA_TLS:-0}" = 1 ]; then
    crt="$root/c/corvalt/server/pelmora.crt"
    key="$root/c/corvalt/server/pelmora.key"
    if [ ! -f "$crt" ] || [ ! -f "$key" ]; then
        host=$(hostname)
        san="DNS:$host,DNS:localhost,IP:127.0.0.1"
        case "$listen_host" in
            0.0.0.0|"") ;;
            *[!0-9.]*) san="$san,DNS:$listen_host" ;;
            *) san="$san,IP:$listen_host" ;;
        esac
        for ip in $(hostname -I 2>/dev/null || true); do
            case "$ip" in *:*) ;; *) san="$san,IP:$ip" ;; esac
        done
        echo "run: making a self-signed certificate for $san"
        (umask 077; openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 825 -subj "/CN=$host" \
            -addext "subjectAltName=$san" -keyout "$key.part" -out "$crt.part" 2>/dev/null)
        mv "$key.part" "$key"
        mv "$crt.part" "$crt"
    fi
    tls_args=(--tls --tls-cert "$crt" --tls-key "$key")
    export SSL_CERT_FILE="$crt"
    echo "run: TLS on; other workstations trust $crt (for example with SSL_CERT_FILE)"
fi

# The local clinic web service (its stand-in) on loopback, over the clinic database; the clinic's
# settings point at it ("К Оплате...", the bills' printing).
cw_out="$root/c/corvalt/server/clinicweb.out"
: > "$cw_out"
"$bin/clinicweb" --db "$root/c/corvalt/data/clinic.db" > "$cw_out" 2>&1 &
clinicweb=$!
# The local notification relay (its stand-in) on 127.0.0.1:15543: the reception's cabinets and planned
# events hear the card's refresh requests through it.
"$bin/corvalt-relay" > "$root/c/corvalt/server/relay.out" 2>&1 &
relay=$!
server=
stop_all() {
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    kill "$clinicweb" 2>/dev/null || true
    wait "$clinicweb" 2>/dev/null || true
    kill "$relay" 2>/dev/null || true
    wait "$relay" 2>/dev/null || true
}
trap stop_all EXIT
until grep -q "clinicweb listens on" "$cw_out"; do
    if ! kill -0 "$clinicweb" 2>/dev/null; then echo "run: the clinic web service did not start" >&2; cat "$cw_out" >&2; exit 1; fi
    sleep 0.2
done
cw_url=$(sed -n 's/^clinicweb listens on //p' "$cw_out" | head -n 1)
"$bin/tsql" -b -q --db "$root/c/corvalt/data/clinic.db" <<SQL
update dbo.cfg_menuparametrs_configsettings set value_parametr = N'$cw_url'
where idmenu_parametr = 'E51BF1A1-3F07-4E5E-A020-8ADABB4D0DE9';
update dbo.sys_service_connections set UrlApi = N'$cw_url' where service_code in ('kiosk_weblink', 'kiosk_sbp');
SQL
echo "run: the clinic web service listens on $cw_url"

# Where the shell finds the server: the activation entries of the server's class and of the stock
# server's class ("bayhost.coBayHost"), which is the same server answering a second session.
"$bin/pelmora" --root "$root" --listen "$listen" "${tls_args[@]}" --register

echo "run: starting pelmora on $listen (data root $root)"
echo "run: the console's lines are also kept in $root/c/corvalt/server/console.log"
if [ "$server_only" = 1 ]; then
    echo "run: stop it with Ctrl-C"
    "$bin/pelmora" --root "$root" --listen "$listen" "${tls_args[@]}" &
    server=$!
    stopping=0
    trap 'stopping=1; kill "$server" 2>/dev/null || true' INT TERM
    status=0
    wait "$server" || status=$?
    # stopped by a signal: the server's own end and status count
    if [ "$stopping" = 1 ]; then
        status=0
        wait "$server" || status=$?
    fi
    server=
    exit "$status"
fi

out="$root/c/corvalt/server/pelmora.out"
: > "$out"
"$bin/pelmora" --root "$root" --listen "$listen" "${tls_args[@]}" > >(tee "$out") 2>&1 &
server=$!
until grep -q "pelmora listens on" "$out"; do
    if ! kill -0 "$server" 2>/dev/null; then echo "run: pelmora did not start" >&2; exit 1; fi
    sleep 0.2
done

shell=("$bin/corvalt" --root "$root")
# The account the shell runs as when run.sh runs as root: CORVALT_SHELL_USER, else the one that called sudo.
shell_user=${CORVALT_SHELL_USER:-${SUDO_USER:-}}
if [ "$(id -u)" = 0 ] && [ -n "$shell_user" ] && [ "$shell_user" != root ]; then
    if ! uid=$(id -u "$shell_user" 2> /dev/null); then
        echo "run: no account \"$shell_user\" to run the shell as (CORVALT_SHELL_USER)" >&2
        exit 1
    fi
    gid=$(id -g "$shell_user")
    home=$(getent passwd "$shell_user" | cut -d: -f6)
    # an account without a home of its own (a service account) keeps its settings in the data root
    if [ -z "$home" ] || [ ! -d "$home" ]; then
        home="$root/home"
        mkdir -p "$home"
    fi
    runtime=/run/user/$uid
    if [ ! -d "$runtime" ]; then
        runtime="$root/run"
        mkdir -p "$runtime"
        chmod 0700 "$runtime"
    fi
    xauthority=${XAUTHORITY:-$home/.Xauthority}
    # a display's cookie file the account cannot read (xvfb-run's, root's own): a copy the account owns
    if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ] && ! runuser -u "$shell_user" -- test -r "$XAUTHORITY"; then
        xauthority="$root/run/Xauthority"
        mkdir -p "$root/run"
        chmod 0700 "$root/run"
        install -m 0600 "$XAUTHORITY" "$xauthority"
    fi
    chown -R "$uid:$gid" "$root"
    # runuser is part of util-linux (every Debian system has it): no sudo is needed for the change
    shell=(runuser -u "$shell_user" -- env "HOME=$home" "USER=$shell_user" "LOGNAME=$shell_user"
           "DISPLAY=${DISPLAY:-}" "WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}"
           "XAUTHORITY=$xauthority" "XDG_RUNTIME_DIR=$runtime" "${shell[@]}")
elif [ "$(id -u)" = 0 ]; then
    echo "run: the shell runs as root: its documents' browser view cannot be shown (start run.sh through sudo" >&2
    echo "run: from your own account, or name an account in CORVALT_SHELL_USER, and the shell runs as it)" >&2
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "run: starting the shell; log in as \"$demo_login\" with the password \"$demo_password\""
    "${shell[@]}" || true
else
    echo "run: no display here, so no shell. On a machine with a display (DISPLAY or WAYLAND_DISPLAY set)"
    echo "run: start it with: $bin/corvalt --root $root"
    echo "run: and log in as \"$demo_login\" with the password \"$demo_password\"; Ctrl-C stops the server"
    wait "$server"
fi
