# shellcheck shell=bash
# Functions for a private MariaDB server that belongs to one data directory and
# one state directory, never to the system service. Source this file; it does
# not change the caller's shell options.
#
#   mdb_start DATADIR STATEDIR [extra mariadbd options...]
#       Initialises DATADIR on first use, starts mariadbd on a free port of
#       127.0.0.1 (or reuses the server already running for STATEDIR) and
#       exports MDB_PORT MDB_SOCKET MDB_PIDFILE MDB_LOG MDB_DATADIR
#       MDB_STATEDIR, plus MDB_STARTED=1 if this call started the server,
#       0 if it found it running.
#   mdb_stop [STATEDIR]
#       Stops the server of STATEDIR (default: $MDB_STATEDIR). Succeeds when
#       nothing is running.
#   mdb_root_sql [SQL...]
#       Runs SQL as the administrator over $MDB_SOCKET, in batch mode without
#       column names. Each argument is one statement (a trailing ';' is
#       optional); with no arguments the SQL is read from stdin.
#   mdb_make_user USER PASSWORD [--grant-option] GRANT...
#       Makes USER, or sets its password when it exists, for logins over TCP
#       from 127.0.0.1, which the server matches as 'localhost' or as
#       '127.0.0.1' depending on name resolution, so both accounts are made.
#       Each GRANT is what follows GRANT in the statement, up to TO
#       ("ALL PRIVILEGES ON *.*", "SELECT ON db.t"); --grant-option lets the
#       user grant them on.
#   mdb_running [STATEDIR]
#       Succeeds if the server of STATEDIR is alive.
#   mdb_make_tls DIR
#       Makes, with openssl, a certificate authority DIR/ca.pem and a server
#       certificate signed by it for the host name "localhost"
#       (DIR/server-cert.pem, DIR/server-key.pem), and prints the mariadbd
#       options that give a server that certificate, one a line.
#
# The state directory holds mariadbd.pid, mariadbd.err, the socket (when its
# path is short enough) and mdb.env, which remembers the port, the socket and
# the options of the last start so that a later start of the same pair reuses
# the port when it is still free; tests that stop and restart the server rely
# on that to reconnect to the same address.

case ":$PATH:" in
  *:/usr/sbin:*) ;;
  *) PATH=$PATH:/usr/sbin; export PATH ;;
esac

MDB_START_TIMEOUT=${MDB_START_TIMEOUT:-30}
MDB_STOP_TIMEOUT=${MDB_STOP_TIMEOUT:-30}

_mdb_say() { printf 'mariadb: %s\n' "$*" >&2; }

# Root may only run mariadbd with an explicit --user=root; anyone else runs it
# as themselves, and then the socket account made by mariadb-install-db is
# named after them rather than root.
_mdb_user_opt() { ((EUID == 0)) && printf '%s\n' --user=root; return 0; }
_mdb_admin_user() {
  if ((EUID == 0)); then printf 'root\n'; else id -un; fi
}

_mdb_abs() { # DIR -> absolute path, creating it
  mkdir -p -- "$1" && (cd -- "$1" && pwd -P)
}

# Alive and really a mariadbd: a pid file may outlive its server, and the pid
# may since have been given to an unrelated process. A zombie counts as gone.
_mdb_is_server_pid() {
  local pid=$1 state cmd
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  kill -0 "$pid" 2>/dev/null || return 1
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || return 1
  [[ $state != Z ]] || return 1
  cmd=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
  [[ $cmd == *mariadbd* || $cmd == *mysqld* ]]
}

_mdb_pid_of() { # PIDFILE -> pid of a live server, or fail
  local pid
  [[ -s $1 ]] || return 1
  pid=$(<"$1") || return 1
  pid=${pid//[[:space:]]/}
  _mdb_is_server_pid "$pid" || return 1
  printf '%s\n' "$pid"
}

_mdb_ping() { # SOCKET
  [[ -S $1 ]] || return 1
  mariadb-admin --no-defaults --connect-timeout=2 --socket="$1" -u "$(_mdb_admin_user)" ping >/dev/null 2>&1
}

_mdb_port_free() { # PORT
  local port=$1
  if command -v ss >/dev/null 2>&1; then
    [[ -z $(ss -Hltn "sport = :$port" 2>/dev/null) ]] || return 1
  fi
  # A listener on the wildcard address also takes the port for 127.0.0.1.
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    return 1
  fi
  return 0
}

_mdb_pick_port() { # [PREFERRED] -> a free port
  local preferred=${1:-} port i
  if [[ $preferred =~ ^[0-9]+$ ]] && _mdb_port_free "$preferred"; then
    printf '%s\n' "$preferred"
    return 0
  fi
  for ((i = 0; i < 200; i++)); do
    port=$((20000 + ((RANDOM << 15) | RANDOM) % 40001))
    if _mdb_port_free "$port"; then
      printf '%s\n' "$port"
      return 0
    fi
  done
  _mdb_say "no free TCP port found in 20000-60000"
  return 1
}

# Unix socket paths are limited to about 107 bytes; a deep checkout or TMPDIR
# would exceed that, so such sockets go to a short directory under /tmp.
_mdb_socket_for() { # STATEDIR -> socket path (may create a /tmp directory)
  local candidate=$1/mariadbd.sock dir
  if ((${#candidate} <= 100)); then
    printf '%s\n' "$candidate"
    return 0
  fi
  dir=$(mktemp -d /tmp/dossava.XXXX) || return 1
  printf '%s\n' "$dir/mariadbd.sock"
}

_mdb_load_env() { # STATEDIR -> sets _mdb_saved_port _mdb_saved_socket
  _mdb_saved_port='' _mdb_saved_socket=''
  local f=$1/mdb.env key value
  [[ -r $f ]] || return 0
  while IFS='=' read -r key value; do
    case $key in
      port) _mdb_saved_port=$value ;;
      socket) _mdb_saved_socket=$value ;;
    esac
  done <"$f"
}

_mdb_save_env() { # STATEDIR PORT SOCKET [OPTIONS...]
  local dir=$1 port=$2 socket=$3
  shift 3
  { printf 'port=%s\nsocket=%s\n' "$port" "$socket"; } >"$dir/mdb.env" || return 1
  # NUL-separated so any option text survives; used by scripts/mariadb-ctl restarts.
  if (($#)); then printf '%s\0' "$@"; fi >"$dir/mdb.options" || return 1
}

_mdb_export() { # DATADIR STATEDIR PORT SOCKET STARTED
  export MDB_DATADIR=$1 MDB_STATEDIR=$2 MDB_PORT=$3 MDB_SOCKET=$4 MDB_STARTED=$5
  export MDB_PIDFILE=$2/mariadbd.pid MDB_LOG=$2/mariadbd.err
}

_mdb_datadir_of() { # SOCKET -> @@datadir of the server behind it
  mariadb --no-defaults --connect-timeout=2 --socket="$1" -u "$(_mdb_admin_user)" \
    -B -N -e 'SELECT @@datadir' 2>/dev/null
}

# Initialises into a sibling directory and renames it into place, so an
# interrupted first start never leaves a half-made data directory that later
# starts would mistake for a usable one.
_mdb_init_datadir() { # DATADIR STATEDIR
  local datadir=$1 statedir=$2 tmp log
  if [[ -d $datadir/mysql ]]; then
    return 0
  fi
  if [[ -d $datadir ]] && [[ -n $(ls -A -- "$datadir") ]]; then
    _mdb_say "$datadir is neither empty nor a MariaDB data directory; refusing to use it"
    return 1
  fi
  tmp=$(mktemp -d "$datadir.init.XXXXXX") || return 1
  log=$statedir/install-db.log
  local user_opt=()
  mapfile -t user_opt < <(_mdb_user_opt)
  if ! mariadb-install-db --no-defaults --datadir="$tmp" "${user_opt[@]}" \
    --skip-test-db --auth-root-authentication-method=socket >"$log" 2>&1; then
    _mdb_say "mariadb-install-db failed; its output:"
    tail -n 30 "$log" >&2
    rm -rf -- "$tmp"
    return 1
  fi
  rmdir -- "$datadir" 2>/dev/null || true
  mv -T -- "$tmp" "$datadir" || { rm -rf -- "$tmp"; return 1; }
}

mdb_running() { # [STATEDIR]
  local statedir=${1:-${MDB_STATEDIR:-}}
  [[ -n $statedir ]] || return 1
  _mdb_pid_of "$statedir/mariadbd.pid" >/dev/null
}

mdb_start() { # DATADIR STATEDIR [mariadbd options...]
  if (($# < 2)); then
    _mdb_say "usage: mdb_start DATADIR STATEDIR [mariadbd options...]"
    return 2
  fi
  local datadir statedir
  statedir=$(_mdb_abs "$2") || return 1
  mkdir -p -- "$(dirname -- "$1")" || return 1
  datadir=$(cd -- "$(dirname -- "$1")" && pwd -P)/$(basename -- "$1")
  shift 2

  local pidfile=$statedir/mariadbd.pid log=$statedir/mariadbd.err pid
  _mdb_load_env "$statedir"

  # A server already running for this state directory is reused, provided it
  # answers and serves the same data directory.
  if pid=$(_mdb_pid_of "$pidfile"); then
    local waited=0 served
    if [[ -z $_mdb_saved_socket ]]; then
      _mdb_say "mariadbd pid $pid (from $pidfile) is running but $statedir/mdb.env names no socket; stop it first"
      return 1
    fi
    while ! _mdb_ping "$_mdb_saved_socket"; do
      if ! _mdb_is_server_pid "$pid" || ((waited >= MDB_START_TIMEOUT * 10)); then
        _mdb_say "mariadbd pid $pid (from $pidfile) does not answer on '${_mdb_saved_socket:-?}'; stop it first"
        return 1
      fi
      sleep 0.1
      ((waited++)) || true
    done
    served=$(_mdb_datadir_of "$_mdb_saved_socket") || served=''
    if [[ ${served%/} != "$datadir" ]]; then
      _mdb_say "the server of $statedir serves '${served%/}', not $datadir; stop it first"
      return 1
    fi
    _mdb_export "$datadir" "$statedir" "$_mdb_saved_port" "$_mdb_saved_socket" 0
    return 0
  fi

  # Leftovers of a server that died without cleaning up.
  rm -f -- "$pidfile"
  if [[ -n $_mdb_saved_socket ]]; then rm -f -- "$_mdb_saved_socket"; fi

  _mdb_init_datadir "$datadir" "$statedir" || return 1

  local socket
  if [[ -n $_mdb_saved_socket && -d $(dirname -- "$_mdb_saved_socket") ]]; then
    socket=$_mdb_saved_socket
  else
    socket=$(_mdb_socket_for "$statedir") || return 1
  fi

  local user_opt=()
  mapfile -t user_opt < <(_mdb_user_opt)
  local attempt port child waited
  for ((attempt = 1; attempt <= 5; attempt++)); do
    port=$(_mdb_pick_port "$_mdb_saved_port") || return 1
    _mdb_saved_port='' # a taken preferred port must not be retried
    : >"$log"
    mariadbd --no-defaults "${user_opt[@]}" --datadir="$datadir" --socket="$socket" \
      --pid-file="$pidfile" --log-error="$log" --bind-address=127.0.0.1 --port="$port" \
      --character-set-server=utf8mb4 --skip-log-bin "$@" </dev/null >/dev/null 2>&1 &
    child=$!
    waited=0
    while ! _mdb_ping "$socket"; do
      if ! _mdb_is_server_pid "$child"; then
        wait "$child" 2>/dev/null || true
        # Another program may grab the port between the check and the bind.
        if grep -qiE 'bind on tcp/ip port|address already in use' "$log"; then
          continue 2
        fi
        _mdb_say "mariadbd exited during start-up; end of $log:"
        tail -n 30 "$log" >&2
        return 1
      fi
      if ((waited >= MDB_START_TIMEOUT * 10)); then
        _mdb_say "mariadbd did not answer within ${MDB_START_TIMEOUT}s; end of $log:"
        tail -n 30 "$log" >&2
        kill -9 "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
        return 1
      fi
      sleep 0.1
      ((waited++)) || true
    done
    _mdb_save_env "$statedir" "$port" "$socket" "$@" || return 1
    _mdb_export "$datadir" "$statedir" "$port" "$socket" 1
    return 0
  done
  _mdb_say "could not bind a TCP port after 5 attempts; end of $log:"
  tail -n 30 "$log" >&2
  return 1
}

mdb_stop() { # [STATEDIR]
  local statedir=${1:-${MDB_STATEDIR:-}}
  if [[ -z $statedir ]]; then
    _mdb_say "mdb_stop: no state directory given and MDB_STATEDIR is unset"
    return 2
  fi
  local pidfile=$statedir/mariadbd.pid pid waited=0 limit
  _mdb_load_env "$statedir"
  if pid=$(_mdb_pid_of "$pidfile"); then
    if ! { [[ -n $_mdb_saved_socket ]] &&
      mariadb-admin --no-defaults --connect-timeout=5 --socket="$_mdb_saved_socket" \
        -u "$(_mdb_admin_user)" shutdown >/dev/null 2>&1; }; then
      # SIGTERM is mariadbd's own clean shutdown, for when the socket is gone.
      kill -TERM "$pid" 2>/dev/null || true
    fi
    limit=$((MDB_STOP_TIMEOUT * 10))
    while _mdb_is_server_pid "$pid"; do
      if ((waited == limit)); then
        _mdb_say "mariadbd pid $pid still running after ${MDB_STOP_TIMEOUT}s; killing it"
        kill -9 "$pid" 2>/dev/null || true
      elif ((waited > limit + 100)); then
        _mdb_say "mariadbd pid $pid survived SIGKILL"
        return 1
      fi
      sleep 0.1
      ((waited++)) || true
    done
    # Reap it when it is our own child, so no zombie outlives the caller's wait.
    wait "$pid" 2>/dev/null || true
  fi
  rm -f -- "$pidfile"
  if [[ -n $_mdb_saved_socket ]]; then
    rm -f -- "$_mdb_saved_socket"
    # The short socket directory made under /tmp for a long state path.
    case $_mdb_saved_socket in
      /tmp/dossava.*/mariadbd.sock)
        rmdir -- "$(dirname -- "$_mdb_saved_socket")" 2>/dev/null || true
        # Forget it, so the next start does not try to reuse a vanished directory.
        printf 'port=%s\nsocket=\n' "$_mdb_saved_port" >"$statedir/mdb.env" 2>/dev/null || true
        ;;
    esac
  fi
  return 0
}

mdb_root_sql() { # [SQL...]
  if [[ -z ${MDB_SOCKET:-} ]]; then
    _mdb_say "mdb_root_sql: MDB_SOCKET is unset (call mdb_start first)"
    return 2
  fi
  local client=(mariadb --no-defaults --socket="$MDB_SOCKET" -u "$(_mdb_admin_user)" -B -N)
  if (($# == 0)); then
    "${client[@]}"
    return
  fi
  local stmt
  for stmt in "$@"; do
    # Strip trailing blanks and one ';' so that "x;" and "x" both become "x;".
    stmt=${stmt%"${stmt##*[![:space:]]}"}
    stmt=${stmt%;}
    printf '%s;\n' "$stmt"
  done | "${client[@]}"
}

mdb_make_user() { # USER PASSWORD [--grant-option] GRANT...
  local user=$1 password=$2 with='' host grant statements=()
  shift 2
  if [[ ${1:-} == --grant-option ]]; then
    with=' WITH GRANT OPTION'
    shift
  fi
  for host in localhost 127.0.0.1; do
    statements+=("CREATE USER IF NOT EXISTS '$user'@'$host' IDENTIFIED BY '$password'"
                 "ALTER USER '$user'@'$host' IDENTIFIED BY '$password'")
    for grant in "$@"; do
      statements+=("GRANT $grant TO '$user'@'$host'$with")
    done
  done
  mdb_root_sql "${statements[@]}"
}

mdb_make_tls() { # DIR
  local dir
  dir=$(_mdb_abs "$1") || return 1
  local log=$dir/openssl.log
  # Only "localhost" is in the certificate, so a client that checks the host
  # name and connects to 127.0.0.1 is refused: tests rely on both answers.
  if ! {
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Dossava test CA $$" \
      -keyout "$dir/ca-key.pem" -out "$dir/ca.pem" &&
      openssl req -newkey rsa:2048 -nodes -subj /CN=localhost \
        -keyout "$dir/server-key.pem" -out "$dir/server.csr" &&
      openssl x509 -req -days 3650 -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca-key.pem" \
        -CAcreateserial -extfile <(printf 'subjectAltName=DNS:localhost\n') -out "$dir/server-cert.pem"
  } >"$log" 2>&1; then
    _mdb_say "openssl could not make the test certificates; its output:"
    tail -n 30 "$log" >&2
    return 1
  fi
  printf '%s\n' --ssl-ca="$dir/ca.pem" --ssl-cert="$dir/server-cert.pem" --ssl-key="$dir/server-key.pem"
}
