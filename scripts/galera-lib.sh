# shellcheck shell=bash
# A private three-node MariaDB Galera cluster on 127.0.0.1, built from
# mariadb-lib.sh servers; never the system service. Source after
# mariadb-lib.sh.
#
#   galera_start DIR [extra mariadbd options...]
#       Starts node 1 (which founds the cluster), then nodes 2 and 3, which
#       join it through an rsync state transfer. Node N keeps its data in
#       DIR/nodeN/data and its state in DIR/nodeN/state, as mdb_start does.
#       Exports GALERA_PORTS ("P1 P2 P3", the client ports) and leaves the
#       MDB_* variables of node 1. Every node restarted later through
#       scripts/mariadb-ctl start rejoins the cluster.
#   galera_stop DIR
#       Stops the three nodes; succeeds when none is running.
#
# Needs `scripts/install-deps --galera`; the state-transfer scripts come from
# scripts/galera-sst-scripts.

GALERA_PROVIDER=/usr/lib/galera/libgalera_smm.so

galera_start() { # DIR [options...]
  local dir=$1 sst_dir node gcomm='' extra=()
  shift
  if [[ ! -r $GALERA_PROVIDER ]]; then
    _mdb_say "no $GALERA_PROVIDER: run scripts/install-deps --galera"
    return 1
  fi
  sst_dir=$("$(dirname "${BASH_SOURCE[0]}")/galera-sst-scripts") || return 1
  # mariadbd runs wsrep_sst_rsync by name, from PATH.
  export PATH=$sst_dir:$PATH
  extra=("$@")

  # Each node listens on four ports: clients, group communication, the
  # incremental state transfer and the full one.
  local -a group_ports ist_ports sst_ports
  for node in 1 2 3; do
    group_ports[node]=$(_mdb_pick_port) || return 1
    ist_ports[node]=$(_mdb_pick_port) || return 1
    sst_ports[node]=$(_mdb_pick_port) || return 1
    gcomm+=${gcomm:+,}127.0.0.1:${group_ports[node]}
  done

  local ports=() options=()
  for node in 1 2 3; do
    options=(
      --binlog-format=ROW --innodb-autoinc-lock-mode=2 --default-storage-engine=InnoDB
      --wsrep-on=ON --wsrep-provider="$GALERA_PROVIDER" --wsrep-cluster-name=dossava_test
      --wsrep-cluster-address="gcomm://$gcomm" --wsrep-node-name="node$node"
      --wsrep-node-address="127.0.0.1:${group_ports[node]}"
      --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:${group_ports[node]};ist.recv_addr=127.0.0.1:${ist_ports[node]}"
      --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:${sst_ports[node]}"
      "${extra[@]}"
    )
    if ((node == 1)); then
      mdb_start "$dir/node1/data" "$dir/node1/state" "${options[@]}" --wsrep-new-cluster || return 1
      # A restart of node 1 must join the running cluster, not found another.
      _mdb_save_env "$dir/node1/state" "$MDB_PORT" "$MDB_SOCKET" "${options[@]}" || return 1
    else
      mdb_start "$dir/node$node/data" "$dir/node$node/state" "${options[@]}" || return 1
    fi
    ports+=("$MDB_PORT")
  done
  export GALERA_PORTS="${ports[*]}"
  # Node 1's variables for the caller, as after a single mdb_start.
  mdb_start "$dir/node1/data" "$dir/node1/state" >/dev/null || return 1
}

galera_stop() { # DIR
  local dir=$1 node rc=0
  for node in 3 2 1; do
    if [[ -d $dir/node$node/state ]]; then
      mdb_stop "$dir/node$node/state" || rc=1
    fi
  done
  return "$rc"
}
