import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;

/** Writes or checks the values that the data stream check exchanges with coreprobe. */
public class DataPeer {
    static final String LONG = "x".repeat(32767);

    public static void main(String[] args) throws IOException {
        if (args[0].equals("write")) {
            try (DataOutputStream out = new DataOutputStream(new FileOutputStream(args[1]))) {
                out.writeBoolean(true);
                out.writeByte(254);
                out.writeShort(-2);
                out.writeInt(-5);
                out.writeFloat(1f);
                out.writeDouble(1.0);
                out.writeUTF("abc");
                out.writeUTF("h\u00e9llo");
                out.writeUTF(LONG);
            }
            return;
        }
        try (DataInputStream in = new DataInputStream(new FileInputStream(args[1]))) {
            check(in.readBoolean(), "boolean");
            check(in.readUnsignedByte() == 254, "byte");
            check(in.readShort() == -2, "short");
            check(in.readInt() == -5, "int");
            check(in.readFloat() == 1f, "float");
            check(in.readDouble() == 1.0, "double");
            check(in.readUTF().equals("abc"), "abc");
            check(in.readUTF().equals("h\u00e9llo"), "h\u00e9llo");
            check(in.readUTF().equals(LONG), "long string");
            check(in.read() == -1, "end of file");
        }
    }

    static void check(boolean ok, String what) {
        if (!ok) {
            System.err.println("DataPeer: wrong " + what);
            System.exit(1);
        }
    }
}
