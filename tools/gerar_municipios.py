#!/usr/bin/env python3
"""Turns the IBGE lists of states and municipalities into the seed files of the base schema.

Usage: tools/gerar_municipios.py <folder with ibge-estados.csv and ibge-municipios.csv>
Writes core/esquema/dados/ESTADOS.tsv and MUNICIPIOS.tsv (tab-separated, header first,
key columns marked with '*', integer columns with ':I').
"""
import csv
import pathlib
import sys

def main():
    origem = pathlib.Path(sys.argv[1])
    destino = pathlib.Path(__file__).resolve().parent.parent / 'core' / 'esquema' / 'dados'
    with open(origem / 'ibge-estados.csv', encoding='utf-8', newline='') as f:
        estados = sorted(csv.DictReader(f), key=lambda r: int(r['codigo_uf']))
    with open(origem / 'ibge-municipios.csv', encoding='utf-8', newline='') as f:
        municipios = sorted(csv.DictReader(f), key=lambda r: int(r['codigo_ibge']))
    for linha in estados + municipios:
        for valor in linha.values():
            if '\t' in valor or '\n' in valor:
                raise SystemExit('valor com tabulação ou quebra de linha: %r' % valor)
    with open(destino / 'ESTADOS.tsv', 'w', encoding='utf-8', newline='\n') as f:
        f.write('*CODIGO_UF:I\tUF_SIGLA\tNOME_UF\n')
        for r in estados:
            f.write('%s\t%s\t%s\n' % (int(r['codigo_uf']), r['uf'], r['nome']))
    with open(destino / 'MUNICIPIOS.tsv', 'w', encoding='utf-8', newline='\n') as f:
        f.write('*COD_MUNIC:I\tNOME_MUNIC\tUF\tCODIGO_UF:I\n')
        for r in municipios:
            f.write('%s\t%s\t%s\t%s\n' % (int(r['codigo_ibge']), r['nome'], r['uf'], int(r['codigo_uf'])))

if __name__ == '__main__':
    main()
