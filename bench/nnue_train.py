#!/usr/bin/python3
"""Trains the Modern style's network from bench/datagen's shards.

usage: bench/nnue_train.py --data DIR [DIR ...] --run RUN_DIR [options]

The network is the engine's (src/nnue/network.h): the 768 piece-square
inputs of each side's perspective into HIDDEN neurons (one first layer for
both), the squared clipped ReLU of both halves (side to move first) into
one output per bucket of piece count.  Each position's target blends the
game's result with the sigmoid of the search's score, both from the side
to move's view:

    target = blend * result + (1 - blend) * sigmoid(score / scale)
    loss   = mean((sigmoid(output_cp / scale) - target) ** 2)

Adam with weight decay (AdamW), a learning rate that falls by `lr_drop` at
each of the given epochs, batches of random positions.  The last
`--validation` share of the shards (by shard, so that no game is in both)
is held out.  After each epoch the run folder gets a checkpoint
(checkpoint.pt, from which --resume goes on), the losses (losses.csv), the
loss plot (loss.png) and the quantised network (network.nnue) with its
description (network.txt: the data, the settings, the losses) and a few
positions with the trainer's own score of them (reference.txt), which the
engine's test compares with its integer arithmetic.
"""
import argparse
import glob
import json
import math
import os
import struct
import sys
import time

import numpy as np
import torch

INPUTS = 768
QA, QB, SCALE = 255, 64, 400
MAGIC = b"TRVLNNUE"
VERSION = 1
RECORD = 32


def shard_files(dirs):
    files = []
    for d in dirs:
        files += sorted(glob.glob(os.path.join(d, "shard-*.bin")))
    return files


def load_records(files):
    parts = [np.fromfile(f, dtype=np.uint8).reshape(-1, RECORD) for f in files]
    return np.concatenate(parts) if parts else np.zeros((0, RECORD), np.uint8)


def decode(rec):
    """Both perspectives' features (side to move's first) as flat index
    lists with each position's offset into them; the side to move's score,
    result and piece count."""
    n = rec.shape[0]
    bits = np.unpackbits(rec[:, 0:8], axis=1, bitorder="little").astype(bool)  # [n, 64]
    nib = np.empty((n, 32), np.uint8)
    nib[:, 0::2] = rec[:, 8:24] & 15
    nib[:, 1::2] = rec[:, 8:24] >> 4
    rows, squares = np.nonzero(bits)  # row by row, squares rising: the nibbles' order
    pieces = bits.sum(axis=1)
    offsets = np.concatenate([[0], np.cumsum(pieces)[:-1]])
    codes = nib[rows, np.arange(rows.shape[0]) - offsets[rows]].astype(np.int64)
    black_piece = codes >= 6
    kind = codes % 6
    white_view = np.where(black_piece, 384, 0) + kind * 64 + squares
    black_view = np.where(black_piece, 0, 384) + kind * 64 + (squares ^ 56)
    stm = rec[:, 27].astype(bool)  # True: Black to move
    black_row = stm[rows]
    us = np.where(black_row, black_view, white_view)
    them = np.where(black_row, white_view, black_view)
    score = rec[:, 24:26].copy().view("<i2").reshape(-1).astype(np.float32)
    result = rec[:, 26].astype(np.float32) / 2.0
    score = np.where(stm, -score, score)
    result = np.where(stm, 1.0 - result, result)
    return us, them, offsets, score, result, pieces


def bucket_of(pieces, buckets):
    return np.clip((pieces - 2) * buckets // 31, 0, buckets - 1)


class Net(torch.nn.Module):
    def __init__(self, hidden, buckets):
        super().__init__()
        self.hidden, self.buckets = hidden, buckets
        self.ft = torch.nn.EmbeddingBag(INPUTS, hidden, mode="sum")
        self.ft_bias = torch.nn.Parameter(torch.zeros(hidden))
        self.out = torch.nn.Linear(2 * hidden, buckets)
        with torch.no_grad():
            self.ft.weight.normal_(0.0, 0.1)
            self.ft_bias.fill_(0.1)
            self.out.weight.uniform_(-0.1, 0.1)
            self.out.bias.zero_()

    def forward(self, us, them, offsets, bucket):
        # (Each half through its own part of the output weights: the first
        # layer's backward pass is much slower on the halves of a joined
        # tensor.)
        h = self.hidden
        a = (self.ft(us, offsets) + self.ft_bias).clamp(0.0, 1.0).square()
        b = (self.ft(them, offsets) + self.ft_bias).clamp(0.0, 1.0).square()
        w = self.out.weight
        y = a @ w[:, :h].t() + b @ w[:, h:].t() + self.out.bias
        if self.buckets > 1:
            y = y.gather(1, bucket[:, None])
        return y.squeeze(1) * SCALE  # centipawns

    def clip(self):
        # The quantised forms must fit: 16-bit products in the output layer.
        with torch.no_grad():
            lim = 127.0 / QB
            self.out.weight.clamp_(-lim, lim)
            self.ft.weight.clamp_(-32000.0 / QA / 32, 32000.0 / QA / 32)


def batches(data, batch, rng, shuffle=True):
    n = data.shape[0]
    if shuffle:
        idx = rng.permutation(n)
        for i in range(0, n - batch + 1, batch):
            yield data[np.sort(idx[i:i + batch])]
    else:
        for i in range(0, n, batch):
            yield data[i:i + batch]


def tensors(rec, buckets):
    us, them, offsets, score, result, pieces = decode(rec)
    return (torch.from_numpy(us), torch.from_numpy(them), torch.from_numpy(offsets),
            torch.from_numpy(score), torch.from_numpy(result),
            torch.from_numpy(bucket_of(pieces, buckets)))


def loss_of(model, t, blend, scale):
    us, them, offsets, score, result, bucket = t
    pred = model(us, them, offsets, bucket)
    target = blend * result + (1.0 - blend) * torch.sigmoid(score / scale)
    return torch.mean((torch.sigmoid(pred / scale) - target) ** 2)


def evaluate_loss(model, data, args):
    if data.shape[0] == 0:
        return float("nan")
    model.eval()
    total, count = 0.0, 0
    with torch.no_grad():
        for rec in batches(data, 65536, None, shuffle=False):
            t = tensors(rec, args.buckets)
            total += float(loss_of(model, t, args.blend, args.scale)) * rec.shape[0]
            count += rec.shape[0]
    model.train()
    return total / count


def quantise(model):
    ftw = model.ft.weight.detach().numpy()                   # [768, H]
    ftb = model.ft_bias.detach().numpy()                     # [H]
    ow = model.out.weight.detach().numpy()                   # [B, 2H]
    ob = model.out.bias.detach().numpy()                     # [B]
    q = {
        "ftw": np.clip(np.round(ftw * QA), -32767, 32767).astype("<i2"),
        "ftb": np.clip(np.round(ftb * QA), -32767, 32767).astype("<i2"),
        "ow": np.clip(np.round(ow * QB), -32767, 32767).astype("<i2"),
        "ob": np.round(ob * QA * QB).astype("<i4"),
    }
    return q


def fnv1a(data):
    h = 2166136261
    for byte in data:
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h


def write_network(path, q, hidden, buckets):
    body = MAGIC + struct.pack("<7I", VERSION, INPUTS, hidden, buckets, QA, QB, SCALE)
    body += q["ftw"].tobytes() + q["ftb"].tobytes() + q["ow"].tobytes() + q["ob"].tobytes()
    body += struct.pack("<I", fnv1a(body))
    with open(path + ".tmp", "wb") as f:
        f.write(body)
    os.replace(path + ".tmp", path)


def quantised_eval(q, us, them, bucket):
    """The engine's integer arithmetic, in numpy, for the reference file."""
    acc_us = q["ftb"].astype(np.int64) + q["ftw"][us].astype(np.int64).sum(axis=0)
    acc_th = q["ftb"].astype(np.int64) + q["ftw"][them].astype(np.int64).sum(axis=0)
    h = np.concatenate([np.clip(acc_us, 0, QA), np.clip(acc_th, 0, QA)])
    s = int((h * h * q["ow"][bucket].astype(np.int64)).sum())
    v = int(s / QA) + int(q["ob"][bucket])  # C's division truncates towards zero
    return int(v * SCALE / (QA * QB))


REFERENCE_FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R b KQ - 3 9",
    "8/8/4k3/8/2R5/8/4K3/8 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1",
]


def fen_features(fen):
    fields = fen.split()
    rows = fields[0].split("/")
    codes = {c: i for i, c in enumerate("PRNBQKprnbqk")}
    wf, bf, pieces = [], [], 0
    for r, row in enumerate(rows):
        rank = 7 - r
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
                continue
            code = codes[ch]
            sq = rank * 8 + f
            black = code >= 6
            kind = code % 6
            wf.append((384 if black else 0) + kind * 64 + sq)
            bf.append((0 if black else 384) + kind * 64 + (sq ^ 56))
            pieces += 1
            f += 1
    if fields[1] == "b":
        return np.array(bf), np.array(wf), pieces
    return np.array(wf), np.array(bf), pieces


def write_reference(path, model, q, buckets):
    lines = ["# FEN ; the trainer's score in float ; its integer score (centipawns, side to move)"]
    model.eval()
    with torch.no_grad():
        for fen in REFERENCE_FENS:
            us, them, pieces = fen_features(fen)
            b = int(bucket_of(np.array([pieces]), buckets)[0])
            f = float(model(torch.from_numpy(us), torch.from_numpy(them), torch.tensor([0]),
                            torch.tensor([b]))[0])
            lines.append("%s ; %.2f ; %d" % (fen, f, quantised_eval(q, us, them, b)))
    model.train()
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def plot(run, rows):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("no matplotlib: no loss plot", file=sys.stderr)
        return
    epochs = [r["epoch"] for r in rows]
    plt.figure(figsize=(7, 4.5))
    plt.plot(epochs, [r["train"] for r in rows], marker="o", label="training")
    plt.plot(epochs, [r["validation"] for r in rows], marker="o", label="validation")
    plt.xlabel("epoch")
    plt.ylabel("loss (mean squared error of the win probability)")
    plt.title(os.path.basename(os.path.abspath(run)))
    plt.grid(alpha=0.3)
    plt.legend()
    plt.tight_layout()
    plt.savefig(os.path.join(run, "loss.png"), dpi=100)
    plt.close()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--data", nargs="+", required=True, help="folders of shards (bench/datagen)")
    p.add_argument("--run", required=True, help="the run's folder: checkpoints, plot, network")
    p.add_argument("--hidden", type=int, default=256)
    p.add_argument("--buckets", type=int, default=1, help="output buckets by piece count")
    p.add_argument("--epochs", type=int, default=12)
    p.add_argument("--batch", type=int, default=16384)
    p.add_argument("--lr", type=float, default=1e-3)
    p.add_argument("--lr-drop", type=float, default=0.3)
    p.add_argument("--drop-at", type=int, nargs="*", default=[8, 11], help="epochs (1-based) where the rate falls")
    p.add_argument("--weight-decay", type=float, default=0.01)
    p.add_argument("--blend", type=float, default=0.3, help="weight of the game's result in the target")
    p.add_argument("--scale", type=float, default=180.0,
                   help="centipawns of the sigmoid's unit (fitted to the first data's results)")
    p.add_argument("--validation", type=float, default=0.02, help="share of shards held out")
    p.add_argument("--max-positions", type=int, default=0, help="use at most this many (0: all)")
    p.add_argument("--threads", type=int, default=8)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--resume", action="store_true", help="go on from the run's checkpoint")
    args = p.parse_args()

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    os.makedirs(args.run, exist_ok=True)
    files = shard_files(args.data)
    if not files:
        sys.exit("no shards in %s" % " ".join(args.data))
    held = max(1, int(round(len(files) * args.validation))) if len(files) > 1 else 0
    train_files, valid_files = files[:len(files) - held], files[len(files) - held:]
    t0 = time.time()
    train = load_records(train_files)
    valid = load_records(valid_files)
    if args.max_positions and train.shape[0] > args.max_positions:
        train = train[:args.max_positions]
    print("data: %d training positions from %d shards, %d held out from %d (%.0f s to read)"
          % (train.shape[0], len(train_files), valid.shape[0], len(valid_files), time.time() - t0),
          flush=True)

    model = Net(args.hidden, args.buckets)
    opt = torch.optim.AdamW(model.parameters(), lr=args.lr, weight_decay=args.weight_decay)
    rows, start = [], 0
    ckpt = os.path.join(args.run, "checkpoint.pt")
    if args.resume and os.path.exists(ckpt):
        state = torch.load(ckpt)
        if state["args"]["hidden"] != args.hidden or state["args"]["buckets"] != args.buckets:
            sys.exit("the checkpoint is of another architecture")
        model.load_state_dict(state["model"])
        opt.load_state_dict(state["opt"])
        rows, start = state["rows"], state["epoch"]
        print("resumed after epoch %d" % start, flush=True)
    rng = np.random.default_rng(args.seed + start)
    settings = dict(vars(args))
    settings["data_settings"] = {}
    for d in args.data:
        sp = os.path.join(d, "settings.txt")
        if os.path.exists(sp):
            settings["data_settings"][os.path.basename(os.path.abspath(d))] = open(sp).read()
    for epoch in range(start, args.epochs):
        lr = args.lr * args.lr_drop ** sum(1 for e in args.drop_at if epoch + 1 >= e)
        for g in opt.param_groups:
            g["lr"] = lr
        te = time.time()
        total, count, steps = 0.0, 0, 0
        for rec in batches(train, args.batch, rng):
            t = tensors(rec, args.buckets)
            loss = loss_of(model, t, args.blend, args.scale)
            opt.zero_grad(set_to_none=True)
            loss.backward()
            opt.step()
            model.clip()
            total += float(loss) * rec.shape[0]
            count += rec.shape[0]
            steps += 1
            if steps % 200 == 0:
                print("  epoch %d step %d: loss %.6f, %.0f positions a second"
                      % (epoch + 1, steps, total / count, count / (time.time() - te)), flush=True)
        vloss = evaluate_loss(model, valid, args)
        rows.append({"epoch": epoch + 1, "train": total / max(count, 1), "validation": vloss,
                     "lr": lr, "seconds": time.time() - te})
        print("epoch %d: training loss %.6f, validation loss %.6f, lr %.2e, %.0f s (%.0f positions a second)"
              % (epoch + 1, rows[-1]["train"], vloss, lr, rows[-1]["seconds"],
                 count / rows[-1]["seconds"]), flush=True)
        torch.save({"model": model.state_dict(), "opt": opt.state_dict(), "rows": rows,
                    "epoch": epoch + 1, "args": vars(args)}, ckpt + ".tmp")
        os.replace(ckpt + ".tmp", ckpt)
        with open(os.path.join(args.run, "losses.csv"), "w") as f:
            f.write("epoch,train,validation,lr,seconds\n")
            for r in rows:
                f.write("%d,%.6f,%.6f,%.3e,%.0f\n" % (r["epoch"], r["train"], r["validation"], r["lr"], r["seconds"]))
        plot(args.run, rows)
        q = quantise(model)
        write_network(os.path.join(args.run, "network.nnue"), q, args.hidden, args.buckets)
        write_reference(os.path.join(args.run, "reference.txt"), model, q, args.buckets)
        with open(os.path.join(args.run, "network.txt"), "w") as f:
            f.write("Network of run %s after epoch %d\n\n" % (os.path.basename(os.path.abspath(args.run)), epoch + 1))
            f.write("Architecture: (768 -> %d) x 2 -> %d output bucket(s), squared clipped ReLU, "
                    "QA %d, QB %d, scale %d\n" % (args.hidden, args.buckets, QA, QB, SCALE))
            f.write("Training positions: %d (%d shards); held out: %d (%d shards)\n"
                    % (train.shape[0], len(train_files), valid.shape[0], len(valid_files)))
            f.write("Losses by epoch (training, validation):\n")
            for r in rows:
                f.write("  %d: %.6f %.6f (lr %.2e, %.0f s)\n" % (r["epoch"], r["train"], r["validation"], r["lr"], r["seconds"]))
            f.write("\nTrainer settings:\n%s\n" % json.dumps(
                {k: v for k, v in settings.items() if k not in ("data_settings", "data", "run", "resume")},
                indent=2, sort_keys=True))
            for name, text in settings["data_settings"].items():
                f.write("\nData %s (bench/datagen settings):\n%s" % (name, text))


if __name__ == "__main__":
    main()
