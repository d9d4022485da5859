#pragma once

// Pieces shared by the builders of DocumentosNFeTeste: headers, parties, item skeletons, the
// ICMS totals summed from the items and the NFC-e QR codes. Internal to the test support.

#include "nfe/model/TNFe.h"

namespace documentos_nfe_teste {

// The placeholder digest of PreencherAssinaturaFicticia (Base64).
inline constexpr const char* DigestValueFicticio = "cGxhY2Vob2xkZXItZGlnZXN0LTAx";

// An amount from its point form ("12.34").
[[nodiscard]] Currency M(const char* texto);
[[nodiscard]] TDateTime Data(int ano, int mes, int dia, int hora = 0, int minuto = 0);

// infNFe, ide and the emitter of the test company (Curitiba, PR). Model 55 is a normal-regime
// sale in production, model 65 a Simples Nacional sale in homologation.
void PreencherCabecalho(TNFe& NFe, int modelo, double versao, int nNF);
// A company recipient in São Paulo, not a contributor, buying as final consumer.
void PreencherDestinatario(TNFe& NFe);

// A new item with its product basics; quantity and unit value give vProd.
TDetCollectionItem& NovoItem(TNFe& NFe, const QString& xProd, const QString& CFOP, const char* qCom,
                             const char* vUnCom, const char* NCM = "21069090");
// PIS and COFINS of an ordinary taxed item (CST 01) on the item's value.
void PisCofinsAliquota(TDetCollectionItem& Item);

// ICMSTot from the items (bases, taxes, product and other values) and vNF from them.
void TotalizarICMS(TNFe& NFe);
// One payment in cash of the whole document.
void PagamentoDinheiro(TNFe& NFe, Currency valor);

// The access key the writer will build for this model (same inputs, no site digit).
[[nodiscard]] QString ChaveDoModelo(const TNFe& NFe);
// The NFC-e QR code of version 2 (on-line) and the consultation address, from the model's key.
void QrCodeVersao2(TNFe& NFe);
// The NFC-e QR code of version 1 of layout 3.10, from the model's key and totals.
void QrCodeVersao1(TNFe& NFe);

// The closing groups of the plain NF-e (intermediary, additional information, export,
// purchase, sugar cane, technical responsible).
void GruposFinais(TNFe& NFe);
// Carrier, retained ICMS, vehicle with trailers, volumes with seals.
void TransporteCompleto(TNFe& NFe);

} // namespace documentos_nfe_teste

namespace documentos_nfe_teste {

// The NFC-e of PreencherNFCeSimples; with `reforma` it carries the tax-reform groups too.
// The NFC-e of the builders with its first `quantidade` items (all four by default).
void MontarNFCe(TNFe& NFe, bool reforma, int quantidade = 4);
// The two extra NFC-e items of the tax-reform variant (before the totals), and the tax-reform
// groups of every NFC-e item with their totals (after the ICMS totals).
void ItensExtrasReformaNFCe(TNFe& NFe);
void AplicarReformaNFCe(TNFe& NFe);

} // namespace documentos_nfe_teste
