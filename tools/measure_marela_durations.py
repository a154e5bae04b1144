#!/usr/bin/env python3
"""Compares how long the Marela voice's text side makes a paragraph with how long
espeak-ng (pt-br, its default rate) takes to say it.

    tools/measure_marela_durations.py [MARELA_PHO]

For each paragraph: the sum of the durations of the synthesizer lines marela-pho
prints at rate 0 (phonemes, pauses and fillers), espeak-ng's spoken length
(samples it synthesizes, through libespeak-ng), and their ratio. The goal is a
ratio within 0.8-1.25.
"""
import ctypes
import subprocess
import sys

MARELA_PHO = sys.argv[1] if len(sys.argv) > 1 else "build/bin/marela-pho"

PARAGRAPHS = [
    "A apresentação de hoje mostra os resultados do terceiro trimestre. As vendas cresceram "
    "na região Nordeste, e a equipe explicará por que o custo caiu tanto.",
    "Você já viu os números do ano passado? Foram quase dois mil clientes novos, o dobro do ano "
    "anterior, e a maior parte chegou pela internet.",
    "Os próximos passos são simples: revisar os contratos, falar com os fornecedores e marcar "
    "uma nova reunião para o começo do mês que vem.",
    "Quando o slide muda, o leitor anuncia o título e lê cada linha de texto, uma depois da outra, "
    "até o fim da página.",
    "Muito obrigado pela atenção de todos. Perguntas e sugestões são bem-vindas ao final.",
]


def marela_ms(text):
    out = subprocess.run([MARELA_PHO, text], capture_output=True, text=True, check=True).stdout
    total = 0
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2 and not line.startswith(";"):
            total += int(parts[1])
    return total


def espeak_ms(text):
    lib = ctypes.CDLL("libespeak-ng.so.1")
    callback_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int, ctypes.c_void_p)
    samples = [0]

    def on_samples(wav, count, events):
        samples[0] += max(0, count)
        return 0

    cb = callback_type(on_samples)
    rate = lib.espeak_Initialize(2, 0, None, 0)  # synchronous output
    if rate <= 0:
        raise SystemExit("espeak-ng could not start")
    lib.espeak_SetSynthCallback(cb)
    if lib.espeak_SetVoiceByName(b"pt-br") != 0:
        raise SystemExit("espeak-ng has no pt-br voice")
    data = text.encode("utf-8") + b"\0"
    lib.espeak_Synth(data, len(data), 0, 1, 0, 1, None, None)
    lib.espeak_Synchronize()
    return samples[0] * 1000 // rate


def main():
    print("| paragraph | words | Marela ms | espeak-ng ms | ratio |")
    print("|---|---|---|---|---|")
    for i, p in enumerate(PARAGRAPHS, 1):
        ours, theirs = marela_ms(p), espeak_ms(p)
        print("| %d | %d | %d | %d | %.2f |" % (i, len(p.split()), ours, theirs, ours / theirs))


if __name__ == "__main__":
    main()
