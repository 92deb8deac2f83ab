// Writes the json fuzz target's seeds into the folder named by the first argument: JSON texts
// of every kind, texts json_decode wraps, and CSV texts with quoting.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const char* seeds[] = {
        R"({"a":1,"b":[1,2,{"c":null}],"d":"\u00e9\ud83d\ude00","e":true,"f":-1.5e300,"g":12345678901234})",
        "[1,[2,[3]],{}]",
        "\xEF\xBB\xBF{\"bom\":\"yes\"}",
        "plain text",
        "a,\"b,c\",d\r\ne,\"say \"\"hi\"\"\",f\r\n",
        "x\ny,z\n\n\"open,\n",
    };
    int n = 0;
    for (const char* seed : seeds) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return 1;
        std::fputs(seed, file);
        std::fclose(file);
    }
    return 0;
}
