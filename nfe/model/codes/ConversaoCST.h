#pragma once

// Tax situation codes of an item: origin of the goods, ICMS CST, CSOSN, PIS and COFINS CST,
// IBS/CBS CST and the presumed-credit code. Strict StrTo conversions raise EFisException;
// tolerant ones take `ok` first and never raise (see TabelaConversao.h).

#include <cstdint>

#include <QString>

enum class TOrigemMercadoria : std::uint8_t {
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40, oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70,
    oeReservadoParaUsoFuturo, oeVazio,
};
[[nodiscard]] QString OrigemMercadoriaToStr(TOrigemMercadoria t);
[[nodiscard]] TOrigemMercadoria StrToOrigemMercadoria(const QString& s);
[[nodiscard]] QString OrigToStr(TOrigemMercadoria t);
[[nodiscard]] TOrigemMercadoria StrToOrig(bool& ok, const QString& s);

// Several members share an output code (cstICMSOutraUF, cstPart90 write "90"; cstPart10 "10";
// cstRep41 "41"; cstRep60 "60") and are told apart on input only by "91", "90part",
// "10part", "41rep" and "60rep".
enum class TCSTIcms : std::uint8_t {
    cstVazio, cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70,
    cst80, cst81, cst90, cstICMSOutraUF, cstICMSSN, cstPart10, cstPart90, cstRep41, cstRep60,
    cst02, cst15, cst53, cst61, cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74,
};
// Strict pair: output code, and one distinct input text per member. The strict round trip
// gives back another member for the five members above.
[[nodiscard]] QString CSTIcmsToStr(TCSTIcms t);
[[nodiscard]] TCSTIcms StrToCSTIcms(const QString& s);
// Tolerant pair over cstVazio to cst61 only: '' for the later members, which it cannot read.
[[nodiscard]] QString ICMSCSTToStr(TCSTIcms t);
[[nodiscard]] TCSTIcms StrToICMSCST(bool& ok, const QString& s);
// Printed description; '' from cst01 on.
[[nodiscard]] QString ICMSCSTToDescricao(TCSTIcms t);

enum class TCSOSNIcms : std::uint8_t {
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300,
    csosn400, csosn500, csosn900,
};
[[nodiscard]] QString CSOSNIcmsToStr(TCSOSNIcms t);
[[nodiscard]] TCSOSNIcms StrToCSOSNIcms(const QString& s);
[[nodiscard]] QString CSOSNToStr(TCSOSNIcms t);
[[nodiscard]] TCSOSNIcms StrToCSOSN(bool& ok, const QString& s);
// Suffix of the "ICMSSN" group that carries the CSOSN: 102, 103, 300 and 400 share "102";
// 202 and 203 share "202".
[[nodiscard]] QString CSOSNIcmsToGrupo(TCSOSNIcms t);

enum class TCSTPis : std::uint8_t {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52,
    pis53, pis54, pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70,
    pis71, pis72, pis73, pis74, pis75, pis98, pis99,
};
[[nodiscard]] QString CSTPisToStr(TCSTPis t);
[[nodiscard]] TCSTPis StrToCSTPis(const QString& s);
[[nodiscard]] QString PISCSTToStr(TCSTPis t);
[[nodiscard]] TCSTPis StrToPISCST(bool& ok, const QString& s);

enum class TCSTCofins : std::uint8_t {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52,
    cof53, cof54, cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70,
    cof71, cof72, cof73, cof74, cof75, cof98, cof99,
};
[[nodiscard]] QString CSTCofinsToStr(TCSTCofins t);
[[nodiscard]] TCSTCofins StrToCSTCofins(const QString& s);
[[nodiscard]] QString COFINSCSTToStr(TCSTCofins t);
[[nodiscard]] TCSTCofins StrToCOFINSCST(bool& ok, const QString& s);

enum class TCSTIBSCBS : std::uint8_t {
    cstNenhum, cst000, cst010, cst011, cst200, cst220, cst221, cst222, cst400, cst410, cst510,
    cst515, cst550, cst620, cst800, cst810, cst811, cst820, cst830,
};
[[nodiscard]] QString CSTIBSCBSToStr(TCSTIBSCBS t);
[[nodiscard]] TCSTIBSCBS StrToCSTIBSCBS(const QString& s);

enum class TcCredPres : std::uint8_t {
    cpNenhum, cp01, cp02, cp03, cp04, cp05, cp06, cp07, cp08, cp09, cp10, cp11, cp12, cp13,
};
[[nodiscard]] QString cCredPresToStr(TcCredPres t);
[[nodiscard]] TcCredPres StrTocCredPres(const QString& s);
